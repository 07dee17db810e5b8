/*
 * Holds the wizard's fixed vocabulary (platforms, languages, engines, databases, patterns,
 * palettes, styles) and guesses from a free description what kind of project and which entities
 * are meant. Each table is built on first use and handed out by const reference, so references and
 * pointers into it stay valid while the program runs. The tables refer to one another by plain
 * strings: an archetype names its pattern, engines and palette, and an engine names its languages.
 * Those strings must match to the letter, since the lookups compare exactly. Detection instead
 * folds both the description and the keywords with wizNormalize and then looks for substrings, so
 * the order of entries matters for ties and for results.
 */
#include "services/wizard_knowledge.h"

#include <initializer_list>

#include "common/slug.h"

namespace vx::app {

namespace {

// Shortens the table rows. The literals are read as UTF-8, so accented entries keep their letters;
// an empty list gives an empty QStringList.
QStringList L(std::initializer_list<const char*> items) {
    QStringList list;
    list.reserve(qsizetype(items.size()));
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

// The counterpart of L for a single text, also reading UTF-8, which the accented labels such as
// "Ficha / detalle" and "Tienda / catálogo" share.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// Lets the archetype rows be written as bare literals. Several neighbouring parameters have the
// same type, such as keywords and entities or style and palette, so the compiler accepts swapped
// arguments; rows have to follow the parameter order with care.
WizArchetype archetype(const char* id, const char* label, std::initializer_list<const char*> keywords,
                       std::initializer_list<const char*> entities, const char* pattern,
                       std::initializer_list<const char*> platforms,
                       std::initializer_list<const char*> languages,
                       std::initializer_list<const char*> engines,
                       std::initializer_list<const char*> databases, const char* style, const char* palette) {
    // The values fill WizArchetype by position, so this order must follow the order of its
    // members.
    return {S(id),        S(label),   L(keywords),  L(entities), S(pattern), L(platforms),
            L(languages), L(engines), L(databases), S(style),    S(palette)};
}

}  // namespace

// These ids are the spelling used for platforms in the language, engine and archetype rows.
// Renaming one here means renaming it in each of those rows too.
const QStringList& wizPlatforms() {
    static const QStringList list = L({"web", "desktop", "mobile", "backend", "cli", "cloud", "iot", "game"});
    return list;
}

// Has one row for each id of wizPlatforms, in the same order. A new platform needs an entry in
// both, otherwise no word of a description can point to it through this table.
const QList<WizWords>& wizPlatformWords() {
    // Words may contain one another: a text with "app movil" matches both "movil" and "app movil"
    // in the mobile row. Phrases have to appear in the text as written, with the same spacing.
    static const QList<WizWords> list{
        {S("web"), L({"web", "sitio", "navegador", "online", "url", "portal"})},
        {S("desktop"), L({"escritorio", "windows", "pc", "computadora", "desktop", "instalable"})},
        {S("mobile"), L({"movil", "telefono", "celular", "android", "ios", "app movil", "tablet"})},
        {S("backend"), L({"api", "servidor", "servicio", "microservicio", "backend", "integracion"})},
        {S("cli"), L({"cli", "consola", "terminal", "linea de comandos", "script", "automatizar"})},
        {S("cloud"), L({"nube", "cloud", "serverless", "saas", "multitenant"})},
        {S("iot"), L({"iot", "sensor", "embebido", "dispositivo", "esp32", "arduino", "telemetria"})},
        {S("game"), L({"juego", "videojuego", "game", "arcade", "nivel", "jugador"})},
    };
    return list;
}

// Each row gives the name, the platforms it suits and the words that hint at it. The name doubles
// as the key for wizLanguage and is repeated in the engine and archetype rows, so its case and
// signs count: "C#" and "HTML/CSS" have to be written just so.
const QList<WizLanguage>& wizLanguages() {
    // A hint may belong to several languages: "android" appears under Java and Kotlin,
    // "rendimiento" under C++ and Rust. One such word alone does not single out a language.
    static const QList<WizLanguage> list{
        {S("Python"), L({"backend", "cli", "cloud", "iot"}),
         L({"python", "ia", "inteligencia artificial", "datos", "machine learning", "script",
            "automatizar"})},
        {S("TypeScript"), L({"web", "backend", "desktop", "mobile"}),
         L({"typescript", "javascript", "web", "spa", "frontend", "api"})},
        {S("JavaScript"), L({"web", "backend"}), L({"javascript", "js", "web", "navegador"})},
        {S("Dart"), L({"mobile", "desktop", "web", "cli"}),
         L({"dart", "flutter", "movil", "móvil", "multiplataforma"})},
        {S("C#"), L({"desktop", "game", "backend"}),
         L({"c#", "csharp", "unity", "unity", ".net", "windows"})},
        {S("GDScript"), L({"game"}), L({"godot", "gdscript", "2d"})},
        {S("C++"), L({"game", "desktop", "iot"}),
         L({"c++", "unreal", "rendimiento", "motor grafico", "embebido"})},
        {S("C"), L({"iot", "desktop", "cli"}), L({"embebido", "microcontrolador", "firmware", "hardware"})},
        {S("Java"), L({"backend", "desktop", "mobile"}), L({"java", "spring", "enterprise", "android"})},
        {S("Kotlin"), L({"mobile", "backend"}), L({"kotlin", "android"})},
        {S("Swift"), L({"mobile", "desktop"}), L({"swift", "ios", "iphone", "macos", "apple"})},
        {S("Go"), L({"backend", "cloud", "cli"}), L({"go", "golang", "microservicios", "concurrencia"})},
        {S("Rust"), L({"backend", "cli", "desktop", "iot"}),
         L({"rust", "seguridad de memoria", "rendimiento"})},
        {S("Ruby"), L({"web", "backend"}), L({"ruby", "rails"})},
        {S("PHP"), L({"web", "backend"}), L({"php", "laravel", "wordpress", "servidor compartido"})},
        {S("SQL"), L({"backend", "web"}), L({"sql", "consultas", "reportes", "stored procedure"})},
        {S("Lua"), L({"game", "iot"}), L({"lua", "love2d", "roblox", "scripting de juego"})},
        {S("R"), L({"cli", "backend"}), L({"estadistica", "estadística", "r", "bioinformatica"})},
        {S("Elixir"), L({"backend", "cloud"}), L({"elixir", "phoenix", "tiempo real", "websockets"})},
        {S("Scala"), L({"backend", "cloud"}), L({"scala", "spark", "big data"})},
        {S("HTML/CSS"), L({"web"}), L({"landing", "sitio", "html", "css", "correo"})},
    };
    return list;
}

// Each row gives the id, the group, the languages, the platforms and the hint words. Ids are lower
// case and serve as the key for wizEngine; archetypes list engines by these ids, and the languages
// must be names from wizLanguages.
const QList<WizEngine>& wizEngines() {
    // The "docker" row has an empty language list, so code that picks engines by language must
    // cope with an engine that names none.
    static const QList<WizEngine> list{
        {S("godot"), S("motor de juego"), L({"GDScript", "C++"}), L({"game", "desktop", "mobile"}),
         L({"godot", "2d", "pixel art", "juego indie"})},
        {S("unity"), S("motor de juego"), L({"C#"}), L({"game", "mobile", "desktop"}),
         L({"unity", "3d", "realidad aumentada", "ar", "vr"})},
        {S("unreal"), S("motor de juego"), L({"C++"}), L({"game", "desktop"}),
         L({"unreal", "aaa", "graficos fotorrealistas"})},
        {S("cocos"), S("motor de juego"), L({"TypeScript", "Lua"}), L({"game", "mobile"}),
         L({"cocos", "casual", "movil"})},
        {S("defold"), S("motor de juego"), L({"Lua"}), L({"game", "mobile", "web"}), L({"defold", "ligero"})},
        {S("love2d"), S("motor de juego"), L({"Lua"}), L({"game", "desktop"}), L({"love2d", "lua", "jam"})},
        {S("pygame"), S("motor de juego"), L({"Python"}), L({"game", "desktop"}),
         L({"pygame", "python", "prototipo de juego"})},
        {S("flutter"), S("framework de app"), L({"Dart"}), L({"mobile", "desktop", "web"}),
         L({"flutter", "multiplataforma", "una sola base de codigo"})},
        {S("react"), S("framework de app"), L({"TypeScript", "JavaScript"}), L({"web"}),
         L({"react", "spa", "componentes"})},
        {S("nextjs"), S("framework de app"), L({"TypeScript", "JavaScript"}), L({"web", "cloud"}),
         L({"next", "ssr", "seo", "vercel"})},
        {S("vue"), S("framework de app"), L({"TypeScript", "JavaScript"}), L({"web"}), L({"vue", "nuxt"})},
        {S("angular"), S("framework de app"), L({"TypeScript"}), L({"web"}), L({"angular", "enterprise"})},
        {S("svelte"), S("framework de app"), L({"TypeScript", "JavaScript"}), L({"web"}),
         L({"svelte", "ligero", "sin virtual dom"})},
        {S("electron"), S("framework de app"), L({"TypeScript", "JavaScript"}), L({"desktop"}),
         L({"electron", "escritorio con web"})},
        {S("tauri"), S("framework de app"), L({"Rust", "TypeScript"}), L({"desktop"}),
         L({"tauri", "binario pequeno"})},
        {S("qt"), S("framework de app"), L({"C++"}), L({"desktop", "iot"}), L({"qt", "kde", "hmi"})},
        {S("fastapi"), S("framework backend"), L({"Python"}), L({"backend", "cloud"}),
         L({"fastapi", "api rest", "python", "openapi"})},
        {S("django"), S("framework backend"), L({"Python"}), L({"backend", "web"}),
         L({"django", "admin", "orm"})},
        {S("express"), S("framework backend"), L({"TypeScript", "JavaScript"}), L({"backend"}),
         L({"express", "node", "nodejs"})},
        {S("nestjs"), S("framework backend"), L({"TypeScript"}), L({"backend", "cloud"}),
         L({"nest", "nestjs", "modular", "enterprise"})},
        {S("spring"), S("framework backend"), L({"Java"}), L({"backend", "cloud"}),
         L({"spring", "spring boot", "java enterprise"})},
        {S("laravel"), S("framework backend"), L({"PHP"}), L({"backend", "web"}),
         L({"laravel", "php", "blade"})},
        {S("rails"), S("framework backend"), L({"Ruby"}), L({"backend", "web"}), L({"rails", "ruby"})},
        {S("dotnet"), S("framework backend"), L({"C#"}), L({"backend", "desktop", "cloud"}),
         L({".net", "dotnet", "asp", "blazor"})},
        {S("actix"), S("framework backend"), L({"Rust"}), L({"backend"}), L({"actix", "axum", "rust web"})},
        {S("streamlit"), S("datos e IA"), L({"Python"}), L({"web", "cli"}),
         L({"streamlit", "dashboard de datos", "prototipo ia"})},
        {S("jupyter"), S("datos e IA"), L({"Python", "R"}), L({"cli"}),
         L({"notebook", "jupyter", "analisis exploratorio"})},
        {S("langchain"), S("datos e IA"), L({"Python", "TypeScript"}), L({"backend", "cloud"}),
         L({"langchain", "agentes ia", "rag", "chatbot"})},
        {S("ollama"), S("datos e IA"), L({"Python"}), L({"desktop", "backend"}),
         L({"ollama", "modelos locales", "llm local"})},
        {S("wordpress"), S("framework de app"), L({"PHP"}), L({"web"}),
         L({"wordpress", "blog", "cms", "contenido"})},
        {S("docker"),
         S("framework backend"),
         {},
         L({"cloud", "backend"}),
         L({"docker", "contenedores", "compose"})},
    };
    return list;
}

// Lists the group texts used in the second column of wizEngines. An engine whose group is spelled
// differently would belong to none of these groups, so a new group has to be added here as well.
const QStringList& wizEngineGroups() {
    static const QStringList list =
        L({"motor de juego", "framework de app", "framework backend", "datos e IA"});
    return list;
}

// Each row gives the name, the kind of store and the hint words. Archetypes refer to databases by
// this name, for example "PostgreSQL" or "SQLite", so a renamed row has to be followed up there.
const QList<WizDatabase>& wizDatabases() {
    // Hints describe a need as often as a product: "offline" points to SQLite and "ranking" to
    // Redis, without either being named in the description.
    static const QList<WizDatabase> list{
        {S("PostgreSQL"), S("relacional"),
         L({"facturacion", "facturas", "inventario", "contabilidad", "clinica", "pedidos", "transacciones",
            "relacional", "sql"})},
        {S("MySQL"), S("relacional"), L({"mysql", "hosting", "php", "wordpress"})},
        {S("MariaDB"), S("relacional"), L({"mariadb"})},
        {S("SQLite"), S("embebida"),
         L({"offline", "sin servidor", "local", "escritorio", "movil sin conexion", "embebida",
            "prototipo"})},
        {S("SQL Server"), S("relacional"), L({"sql server", "mssql", "enterprise microsoft"})},
        {S("Oracle"), S("relacional"), L({"oracle", "banca", "corporativo legado"})},
        {S("MongoDB"), S("documental"),
         L({"mongodb", "mongo", "documentos", "catalogo flexible", "esquema libre"})},
        {S("Redis"), S("clave-valor"), L({"cache", "sesiones", "colas", "tiempo real", "ranking"})},
        {S("Firebase"), S("nube"), L({"firebase", "notificaciones push", "auth google", "movil rapido"})},
        {S("Supabase"), S("nube"), L({"supabase", "auth rapida", "postgres gestionado"})},
        {S("DynamoDB"), S("nube"), L({"dynamodb", "aws", "serverless"})},
        {S("Cassandra"), S("relacional"), L({"cassandra", "escala masiva", "series de tiempo distribuidas"})},
        {S("Neo4j"), S("grafo"), L({"grafo", "redes sociales", "recomendacion", "relaciones entre"})},
        {S("DuckDB"), S("analitica"), L({"analitica", "olap", "reportes pesados", "data warehouse ligero"})},
        {S("ClickHouse"), S("analitica"), L({"clickhouse", "telemetria", "eventos masivos", "big data"})},
        {S("Elasticsearch"), S("documental"), L({"buscador", "busqueda full text", "logs", "elastic"})},
    };
    return list;
}

// Each row joins the keywords that recognise a kind of project with the entities and technical
// choices that go with it. Those choices are ids and names from the other tables, so every one of
// them has to exist there in the same spelling.
const QList<WizArchetype>& wizArchetypes() {
    // Order decides ties in wizDetectArchetype, where the earlier row wins; moving or inserting a
    // row can change the result for descriptions that score equally. An archetype may leave a
    // choice open, as "landing" does with its empty database list.
    static const QList<WizArchetype> list{
        archetype("gestion", "Sistema de gestión (clínica, gym, escuela…)",
                  {"clinica", "veterinaria", "consultorio", "gimnasio", "escuela", "academia", "citas",
                   "agenda", "pacientes", "alumnos", "reservas", "consultas medicas"},
                  {"clientes", "citas", "servicios"}, "dashboard", {"web", "backend"},
                  {"TypeScript", "Python"}, {"react", "fastapi", "django"}, {"PostgreSQL"}, "amigable",
                  "papel"),
        archetype("tienda", "Comercio electrónico",
                  {"tienda", "vender", "comercio", "ecommerce", "carrito", "productos", "pedidos",
                   "catalogo de venta"},
                  {"productos", "pedidos", "clientes"}, "tienda", {"web", "backend"}, {"TypeScript"},
                  {"nextjs", "react", "laravel"}, {"PostgreSQL"}, "material", "crema dia"),
        archetype("inventario", "Inventario y almacén",
                  {"inventario", "almacen", "bodega", "existencias", "kardex", "codigos de barras", "sku"},
                  {"articulos", "movimientos", "proveedores"}, "listado", {"desktop", "backend"},
                  {"Python", "TypeScript"}, {"flutter", "django", "dotnet"}, {"PostgreSQL", "SQLite"},
                  "corporativo", "gris acero"),
        archetype("juego", "Videojuego",
                  {"juego", "game", "videojuego", "nivel", "jugador", "enemigos", "pixel", "arcade",
                   "plataformas 2d", "rpg"},
                  {"jugador", "niveles", "enemigos"}, "hud", {"game", "desktop"}, {"GDScript", "C#"},
                  {"godot", "unity", "love2d"}, {"SQLite"}, "retro-pixel", "ardena"),
        archetype("api", "API / servicio backend",
                  {"api", "servicio", "microservicio", "rest", "endpoint", "integracion", "webhook"},
                  {"recursos", "usuarios", "tokens"}, "listado", {"backend", "cloud"},
                  {"Python", "Go", "TypeScript"}, {"fastapi", "express", "nestjs", "actix"},
                  {"PostgreSQL", "Redis"}, "minimal", "carbon"),
        archetype("ia", "IA / datos / chatbot",
                  {"ia", "inteligencia artificial", "chatbot", "asistente virtual", "machine learning",
                   "modelo", "prediccion", "rag", "datos"},
                  {"conversaciones", "modelos", "fuentes"}, "feed", {"backend", "web"}, {"Python"},
                  {"langchain", "streamlit", "ollama", "fastapi"}, {"PostgreSQL", "Redis"}, "oscuro/neon",
                  "medianoche"),
        archetype("social", "Red social / comunidad",
                  {"red social", "comunidad", "feed", "muro", "seguidores", "publicaciones", "foros",
                   "chat entre usuarios"},
                  {"usuarios", "publicaciones", "comentarios"}, "feed", {"mobile", "web"},
                  {"Dart", "TypeScript"}, {"flutter", "react", "nextjs"}, {"PostgreSQL", "Redis"}, "amigable",
                  "oceano"),
        archetype("movil", "App móvil de utilidad",
                  {"app movil", "aplicacion movil", "android", "ios", "telefono", "notificaciones"},
                  {"usuarios", "registros", "notificaciones"}, "feed", {"mobile"},
                  {"Dart", "Kotlin", "Swift"}, {"flutter"}, {"SQLite", "Firebase"}, "material", "vermilux"),
        archetype("landing", "Sitio / landing / contenido",
                  {"landing", "sitio web", "portafolio", "blog", "contenido", "marketing", "seo", "cms"},
                  {"paginas", "entradas", "contactos"}, "wizard", {"web"}, {"HTML/CSS", "TypeScript"},
                  {"nextjs", "wordpress", "svelte"}, {}, "minimal", "arena"),
        archetype("iot", "IoT / embebido / telemetría",
                  {"iot", "sensor", "sensores", "microcontrolador", "embebido", "telemetria", "esp32",
                   "arduino", "dispositivo"},
                  {"dispositivos", "lecturas", "alertas"}, "dashboard", {"iot", "cloud"},
                  {"C", "Python", "Rust"}, {"docker"}, {"SQLite", "ClickHouse"}, "flat", "bosque"),
        archetype("finanzas", "Finanzas / facturación",
                  {"facturacion", "facturas", "contabilidad", "finanzas", "cobros", "pagos", "presupuesto",
                   "banco"},
                  {"facturas", "clientes", "movimientos"}, "dashboard", {"web", "backend"},
                  {"TypeScript", "Java"}, {"react", "spring", "dotnet"}, {"PostgreSQL"}, "corporativo",
                  "medianoche"),
        archetype("educacion", "Educación / cursos",
                  {"curso", "cursos", "educacion", "enseanza", "estudiantes", "lecciones", "examenes",
                   "tareas escolares"},
                  {"cursos", "estudiantes", "lecciones"}, "wizard", {"web"}, {"TypeScript", "Python"},
                  {"nextjs", "django"}, {"PostgreSQL"}, "amigable", "oceano"),
    };
    return list;
}

// Each row gives the id, the label, a short description of the layout and the hint words. The id
// is the key for wizPattern and the value archetypes carry as their pattern.
const QList<WizPattern>& wizPatterns() {
    // Some patterns, such as "login" and "detalle", are not the pattern of any archetype, so
    // wizDetectArchetype never brings them up; they can still be found by id or through their own
    // words.
    static const QList<WizPattern> list{
        {S("dashboard"), S("Tablero / admin"), S("cabecera, menú lateral, KPIs y tabla"),
         L({"admin", "tablero", "dashboard", "panel de control", "gestionar", "gestion"})},
        {S("listado"), S("Listado con filtros"), S("búsqueda, filtros, tabla y paginación"),
         L({"listar", "buscar", "catalogo", "inventario", "historial"})},
        {S("login"), S("Acceso"), S("tarjeta centrada con credenciales"),
         L({"login", "acceso", "entrar", "sesion", "contrasena"})},
        {S("formulario"), S("Formulario / alta"), S("campos en dos columnas y acciones"),
         L({"registrar", "alta", "capturar", "formulario", "inscripcion"})},
        {S("detalle"), S("Ficha / detalle"), S("información principal y acciones laterales"),
         L({"ficha", "detalle", "expediente", "perfil"})},
        {S("tienda"), S("Tienda / catálogo"), S("hero, rejilla de productos y compra"),
         L({"tienda", "vender", "comercio", "ecommerce", "productos", "carrito"})},
        {S("feed"), S("Feed móvil"), S("publicaciones apiladas con acciones"),
         L({"red social", "feed", "muro", "publicaciones", "comunidad"})},
        {S("wizard"), S("Asistente por pasos"), S("indicador de pasos y contenido guiado"),
         L({"paso a paso", "onboarding", "wizard", "guiado"})},
        {S("hud"), S("HUD de juego"), S("vidas, minimapa y barra de acciones"),
         L({"juego", "game", "hud", "nivel", "jugador"})},
    };
    return list;
}

// Each row gives a name and three colours, written as six hexadecimal digits without a leading
// "#"; code that needs the sign has to add it.
const QList<WizPalette>& wizPalettes() {
    // Names are keys, spaces included: "gris acero" and "crema dia" are looked up exactly so by
    // wizPalette and used in that form by the archetypes.
    static const QList<WizPalette> list{
        {S("medianoche"), S("0F172A"), S("2DD4BF"), S("F5B84C")},
        {S("papel"), S("FAFAF7"), S("1E293B"), S("0E7D78")},
        {S("ardena"), S("2A0550"), S("6B21A8"), S("D97706")},
        {S("vermilux"), S("06251F"), S("2DD4BF"), S("8B5CF6")},
        {S("gris acero"), S("1B1E24"), S("94A3B8"), S("38BDF8")},
        {S("crema dia"), S("FFF8ED"), S("7C2D12"), S("CA8A04")},
        {S("bosque"), S("10241B"), S("34D399"), S("FBBF24")},
        {S("oceano"), S("0B1F33"), S("38BDF8"), S("F472B6")},
        {S("carbon"), S("16181D"), S("E6E8EC"), S("2DD4BF")},
        {S("arena"), S("F3EDE3"), S("8A5A44"), S("2DD4BF")},
    };
    return list;
}

// The names are used as they stand in the archetype rows and in wizStyleWords. The slash in
// "oscuro/neon" is part of the name, not a separator between two styles.
const QStringList& wizStyles() {
    static const QStringList list = L({"minimal", "corporativo", "amigable", "oscuro/neon", "retro-pixel",
                                       "organico", "glassmorphism", "material", "flat", "brutalist"});
    return list;
}

// Has a row for every name in wizStyles, though in a different order, so the two lists must be
// joined by name and not by position.
const QList<WizWords>& wizStyleWords() {
    // Styles can share a word: "simple" stands under both "flat" and "minimal". Such a word fits
    // more than one row, and a reader that stops at the first match would take "flat".
    static const QList<WizWords> list{
        {S("retro-pixel"), L({"pixel", "retro", "8 bits", "arcade", "vintage"})},
        {S("corporativo"), L({"corporativo", "empresa", "formal", "serio", "institucional"})},
        {S("amigable"), L({"divertido", "amigable", "cercano", "infantil", "familia"})},
        {S("oscuro/neon"), L({"neon", "futurista", "cyber", "gamer", "ia"})},
        {S("organico"), L({"natural", "organico", "ecologico", "artesanal"})},
        {S("glassmorphism"), L({"vidrio", "glass", "moderno", "apple"})},
        {S("material"), L({"material", "google", "estandar", "movil"})},
        {S("flat"), L({"plano", "flat", "simple", "minimalista"})},
        {S("brutalist"), L({"brutalist", "crudo", "experimental"})},
        {S("minimal"), L({"minimal", "limpio", "simple", "sin adornos"})},
    };
    return list;
}

// Has a row for every palette of wizPalettes, again in an order of its own, so rows are to be
// joined by palette name.
const QList<WizWords>& wizPaletteWords() {
    // General words are shared on purpose of meaning: "oscuro" fits "medianoche" and "carbon",
    // while "claro" fits "papel", "crema dia" and "arena". A second word such as "tecnico" or
    // "calido" is what separates them.
    static const QList<WizWords> list{
        {S("medianoche"), L({"oscuro", "noche", "elegante", "serio"})},
        {S("carbon"), L({"oscuro", "tecnico", "developer", "herramienta"})},
        {S("papel"), L({"claro", "blanco", "limpio", "institucional"})},
        {S("crema dia"), L({"claro", "calido", "tienda", "comercio"})},
        {S("arena"), L({"claro", "natural", "editorial"})},
        {S("vermilux"), L({"verde", "vermilux", "fresco", "marca"})},
        {S("bosque"), L({"verde", "natural", "ecologico", "salud"})},
        {S("oceano"), L({"azul", "mar", "confianza", "social"})},
        {S("ardena"), L({"vibrante", "juego", "fantasia", "magia"})},
        {S("gris acero"), L({"industrial", "tecnico", "corporativo"})},
    };
    return list;
}

// The order here is the order in which wizDetectEntities reports its finds. The words are plurals,
// and matching needs the whole word, so a text that only says "cliente" does not bring up
// "clientes".
const QStringList& wizEntityWords() {
    static const QStringList list =
        L({"usuarios",      "clientes",    "pacientes",   "productos",      "pedidos",      "facturas",
           "citas",         "empleados",   "inventario",  "articulos",      "proveedores",  "cursos",
           "estudiantes",   "tareas",      "proyectos",   "eventos",        "reservas",     "mascotas",
           "vehiculos",     "pagos",       "movimientos", "reportes",       "dispositivos", "lecturas",
           "publicaciones", "comentarios", "mensajes",    "notificaciones", "sucursales",   "categorias"});
    return list;
}

// The one place that decides how text is folded before comparing. Descriptions and table words
// both pass through it, so a change here affects both sides alike.
QString wizNormalize(const QString& text) {
    return foldLatin(text);
}

// The text must already have gone through wizNormalize, while the word is folded here; passing raw
// text would compare two different forms. This lets a caller fold a long description once and test
// many words against it.
bool wizMatches(const QString& normalizedText, const QString& word) {
    // A substring test without word limits: "juego" is also found inside "videojuego". An empty
    // word would be found in any text, so table entries must not be empty.
    return normalizedText.contains(wizNormalize(word));
}

namespace {

// The first entry of a table whose `key` member is `value`, or null.
template <class Entry>
const Entry* entryBy(const QList<Entry>& table, QString Entry::*key, const QString& value) {
    // The address taken is that of the element inside the list, not of a copy, so the result lives
    // as long as the table. The callers below pass static tables; a temporary list would leave the
    // pointer dangling.
    for (const Entry& entry : table)
        if (entry.*key == value) return &entry;
    return nullptr;
}

}  // namespace

// The comparison is exact, so "Python" is found and "python" gives null. Callers have to check for
// null before using the result.
const WizLanguage* wizLanguage(const QString& name) {
    return entryBy(wizLanguages(), &WizLanguage::name, name);
}

// Takes the lower-case id, such as "nextjs", not a hint word such as "next" or "ssr".
const WizEngine* wizEngine(const QString& id) {
    return entryBy(wizEngines(), &WizEngine::id, id);
}

// Takes the id, such as "hud"; the label shown for it, "HUD de juego", finds nothing.
const WizPattern* wizPattern(const QString& id) {
    return entryBy(wizPatterns(), &WizPattern::id, id);
}

// Palettes have no separate id, so the name itself is the key.
const WizPalette* wizPalette(const QString& name) {
    return entryBy(wizPalettes(), &WizPalette::name, name);
}

// Scores every archetype by its keywords and keeps the highest total. The result is a copy, so the
// caller may change it without touching the table; nothing is returned when the evidence is too
// thin.
std::optional<WizArchetype> wizDetectArchetype(const QString& text) {
    const QString normal = wizNormalize(text);
    const WizArchetype* best = nullptr;
    int bestTotal = 0;
    for (const WizArchetype& candidate : wizArchetypes()) {
        int total = 0;
        // Each keyword counts once, however often it occurs in the text. From 6 characters on,
        // spaces included, it counts 2, otherwise 1: "clinica con citas" gives "gestion" 2 for
        // "clinica" and 1 for "citas", 3 in all.
        for (const QString& keyword : candidate.keywords)
            if (wizMatches(normal, keyword)) total += keyword.size() >= 6 ? 2 : 1;
        // Strictly greater, so the first of several equal totals stays. In "productos e
        // inventario" both "tienda" and "inventario" reach 2, and "tienda" wins because it comes
        // earlier in the table.
        if (total > bestTotal) {
            best = &candidate;
            bestTotal = total;
        }
    }
    // One short keyword is not enough: "blog" alone scores 1 and gives no archetype, while "blog y
    // seo" reaches 2 and gives "landing". A single long keyword passes by itself.
    if (!best || bestTotal < 2) return std::nullopt;
    return *best;
}

// Returns the table's own spelling, not the user's, and each word at most once. An empty list
// means that no word was found.
QStringList wizDetectEntities(const QString& text) {
    const QString normal = wizNormalize(text);
    QStringList found;
    // Walking the table instead of the text fixes the order of the result: "facturas de clientes"
    // gives "clientes" first and then "facturas".
    for (const QString& word : wizEntityWords())
        if (wizMatches(normal, word)) found.append(word);
    return found;
}

}  // namespace vx::app
