/*
 * Fills a store with the built-in sources, collections and skills, and can run again on a store
 * that already has them. Sources and collections come first, because registrations carry source
 * ids and the links need the collection ids that ensure_collections returns. Each catalogue entry
 * is then turned into a registration, passed to upsert_skill and linked to the collections it
 * names. Source and collection rows already present are left as they are.
 */
#include "domain/skill/skill_seed.h"

#include <map>
#include <string>

#include "domain/common/text.h"
#include "domain/skill/skill_catalogue.h"
#include "domain/skill/skill_collections.h"
#include "domain/skill/skills.h"
#include "domain/skill/skillstore.h"

namespace vx {

namespace {

// Holds views of string literals, so the table can be constexpr and owns nothing. The url may be
// empty.
struct BuiltinSource {
    std::string_view id;
    std::string_view name;
    std::string_view url;
    std::string_view origin;
};

// The ids are fixed because ensure_sources recognises a stored source by its id. With a changed
// id, the next run would insert the source a second time.
constexpr std::string_view kOfficialSourceId = "00000000-0000-4000-8000-0000000001d0";
constexpr std::string_view kMethodSourceId = "00000000-0000-4000-8000-0000000001d1";
constexpr std::string_view kOwnSourceId = "00000000-0000-4000-8000-0000000001d2";

// The entries with a named id are the ones source_of can assign to a seed. The others are
// registered as sources, but no seed from the catalogue is filed under them.
constexpr BuiltinSource kSources[] = {
    {kOfficialSourceId, "Skills oficiales \u00b7 Lumenworks (13 skills)",
     "https://github.com/lumenworks/agent-skills", "Lumenworks (official)"},
    {kMethodSourceId, "Superpoderes de desarrollo \u00b7 adaquintero (13 skills)",
     "https://github.com/adaquintero/dev-superpowers", "Ada Quintero (@adaquintero)"},
    {kOwnSourceId, "Vermilux \u00b7 borradores", "", "Vermilux (borrador sin validar)"},
    {"00000000-0000-4000-8000-0000000001d3", "Skills por temas \u00b7 rovemind (108 skills)",
     "https://github.com/rovemind/skills-by-topic", "Comunidad (rovemind)"},
    {"00000000-0000-4000-8000-0000000001d5", "Lista comunitaria \u00b7 tallowcrest (1.300 skills)",
     "https://github.com/tallowcrest/awesome-agent-skills", "Comunidad (tallowcrest)"},
    {"00000000-0000-4000-8000-0000000001d6", "Ingeniería práctica \u00b7 brunosalcedo (25 skills)",
     "https://github.com/brunosalcedo/engineering-skills", "Bruno Salcedo"},
    {"00000000-0000-4000-8000-0000000001d7",
     "Skills científicas \u00b7 Quorvia Analytics (177 skills, ciencia)",
     "https://github.com/quorvia/science-skills", "Quorvia Analytics (official)"},
    {"00000000-0000-4000-8000-0000000001d8", "Colección abierta \u00b7 mirrowfen (484 skills)",
     "https://github.com/mirrowfen/open-skills", "Comunidad (mirrowfen)"},
    {"00000000-0000-4000-8000-0000000001d9", "Skills del hub \u00b7 Modelhaven (26 skills)",
     "https://github.com/modelhaven/hub-skills", "Modelhaven (official)"},
    {"00000000-0000-4000-8000-0000000001da", "Nube e IA \u00b7 Nimbrasoft (211 skills, nube e IA)",
     "https://github.com/nimbrasoft/cloud-ai-skills", "Nimbrasoft (official)"},
    {"00000000-0000-4000-8000-0000000001db", "Ingeniería de contexto \u00b7 irenevaldemoro (24 skills)",
     "https://github.com/irenevaldemoro/context-engineering", "Irene Valdemoro"},
};

// Has no id of its own: a collection is recognised by its name, and the row's id is made on
// insertion.
struct BuiltinCollection {
    std::string_view name;
    std::string_view description;
};

// The order of the entries gives the position of newly inserted rows. A renamed entry no longer
// matches its old row, so the next run would insert a new collection beside it.
constexpr BuiltinCollection kCollections[] = {
    {"Vermilux Dev",
     "Capacidades para desarrollo de software: metodología, pruebas, depuración, revisión, diseño y MCP."},
    {"Vermilux Legal",
     "Capacidades para análisis normativo, contratos y cumplimiento. El usuario incorpora las skills de esta "
     "especialidad."},
    {"Vermilux Industria",
     "Capacidades para procesos industriales y técnicos. El usuario incorpora las skills de esta "
     "especialidad."},
    {"Vermilux Educación",
     "Capacidades para material educativo: documentos, presentaciones y hojas de cálculo."},
    {"Vermilux Negocios", "Capacidades para comunicación y gestión de negocio."},
    {"Borradores Vermilux",
     "Skills redactadas por Vermilux a partir de conocimiento general, sin repositorio de origen ni "
     "validación por "
     "uso. Revísalas e instálalas tú antes de confiar en ellas; las skills reales se importan desde "
     "Fuentes."},
};

void ensure_sources(Storage& storage) {
    for (const BuiltinSource& source : kSources) {
        // COUNT returns one row even when nothing matches, so there is always a result to read,
        // and zero means the source is missing.
        const std::int64_t found = storage.query_row(
            "SELECT COUNT(1) FROM skill_sources WHERE id=?1", [](const Row& row) { return row.int64(0); },
            source.id);
        // Skipping a known source keeps its stored name, url and status, and avoids a second
        // activity entry for it.
        if (found != 0) continue;
        storage.execute(
            "INSERT INTO skill_sources(id,name,url,kind,origin,status,created_at,updated_at) "
            "VALUES(?1,?2,?3,'github_repo',?4,'active',?5,?5)",
            source.id, source.name, source.url, source.origin, now_millis());
        // The skill argument stays empty, as the entry concerns a source alone.
        log_skill_activity(storage, "source_added", std::nullopt, source.id,
                           "Source " + quoted_name(source.name) + " registered (initial catalog)");
    }
}

// Built-in name -> id of the row standing for it; a collection of the same
// name in another ASCII case counts as the built-in one.
std::map<std::string, std::string, std::less<>> ensure_collections(Storage& storage) {
    std::map<std::string, std::string, std::less<>> ids;
    // Counts the built-in entries, including those already stored, so an inserted collection gets
    // its place in the table: if the first two exist, the third is inserted with position 2.
    std::int64_t position = 0;
    for (const BuiltinCollection& collection : kCollections) {
        auto id = storage.query_optional(
            "SELECT id FROM skill_collections WHERE lower(name)=lower(?1)",
            [](const Row& row) { return row.text(0); }, collection.name);
        // After this block the id is set on both paths, found or newly made, so it can be
        // dereferenced below.
        if (!id) {
            id = new_id();
            storage.execute(
                "INSERT INTO skill_collections(id,name,description,builtin,position,created_at,updated_at) "
                "VALUES(?1,?2,?3,1,?4,?5,?5)",
                *id, collection.name, collection.description, position, now_millis());
        }
        // Keyed by the built-in spelling and not the stored one, because seeds name their
        // collections that way. A stored "vermilux dev" is filed under "Vermilux Dev".
        ids.emplace(std::string(collection.name), std::move(*id));
        ++position;
    }
    return ids;
}

// Any repository without a case here falls to the own source, so a further repository in the
// catalogue needs its own line.
std::string_view source_of(std::string_view repo) {
    if (repo == kOfficialSkillsRepo) return kOfficialSourceId;
    if (repo == kMethodSkillsRepo) return kMethodSourceId;
    return kOwnSourceId;
}

// Each tag, then its folded form where that differs, first seen first.
std::vector<std::string> seed_tags(const BuiltinSkillSeed& seed) {
    std::vector<std::string> tags;
    // A linear search in the vector drops duplicates while keeping the order, which a set would
    // lose.
    const auto add = [&tags](std::string tag) {
        if (tag.empty() || std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
        tags.push_back(std::move(tag));
    };
    for (const auto* list : {&seed.tags_en, &seed.tags_es}) {
        for (const std::string& tag : *list) {
            std::string trimmed = trim_white_space(tag);
            if (trimmed.empty()) continue;
            // Made before the trimmed text is moved away. "Diseño" yields "Diseño" and "diseno";
            // "api" folds to itself, and the second add drops it.
            std::string folded = fold_search_text(trimmed);
            add(std::move(trimmed));
            add(std::move(folded));
        }
    }
    return tags;
}

SkillRegistration seed_registration(const BuiltinSkillSeed& seed, LicenseClass license, bool own) {
    SkillRegistration registration;
    registration.source_id = std::string(source_of(seed.repo));
    registration.name = seed.name;
    registration.description = seed.description;
    registration.specialty = seed.specialty;
    registration.sub_specialty = seed.sub_specialty;
    registration.author = seed.origin;
    registration.origin = seed.origin;
    registration.provenance_url = seed.url;
    registration.license_name = seed.license;
    registration.license_code = license;
    registration.license_url = seed.license_url;
    registration.copyright = seed.license + " \u00a9 " + seed.origin;
    registration.version = "1.0.0";
    // Both classes allow passing the text on; NoticeRequired does so on condition that the notices
    // are kept.
    const bool redistributable =
        license == LicenseClass::Permissive || license == LicenseClass::NoticeRequired;
    // Two things are needed for Installed: a license that permits redistribution and an outside
    // origin. An own draft under a permissive license therefore stays Available, and the next line
    // marks it Unvalidated.
    registration.status = redistributable && !own ? SkillStatus::Installed : SkillStatus::Available;
    registration.validation = own ? SkillValidation::Unvalidated : SkillValidation::Validated;
    registration.content = seed.content;
    // Joins repository and folder, so equal folder names in two repositories stay apart: "a/b" and
    // "pdf" give "a/b::pdf".
    registration.external_id = seed.repo + "::" + seed.folder;
    registration.categories = seed.categories;
    registration.technologies = seed.technologies;
    registration.capabilities = seed.capabilities;
    registration.tags = seed_tags(seed);
    return registration;
}

}  // namespace

// The two counts add up to the number of catalogue entries handled, since each entry raises
// exactly one of them. On a second run over the same store, entries found again count as existing.
SeedCounts seed_builtin_skills(Storage& storage) {
    ensure_sources(storage);
    const auto collections = ensure_collections(storage);
    SeedCounts counts;
    for (const BuiltinSkillSeed& seed : load_builtin_skill_catalogue()) {
        const LicenseClass license = classify_license(seed.license);
        const bool own = seed.repo == kOwnSkillRepo;
        const SkillRegistration registration = seed_registration(seed, license, own);
        const RegistrationResult result = upsert_skill(storage, registration);
        // Logged just for new skills, so repeated runs do not fill the activity log. The source id
        // is set by seed_registration, which makes the dereference valid.
        if (result.inserted) {
            log_skill_activity(storage, "discovered", result.skill_id, *registration.source_id,
                               "Skill " + quoted_name(seed.name) + " registered from " + seed.repo);
            ++counts.created;
        } else {
            ++counts.existing;
        }
        // Runs for existing skills as well, so a collection added to a seed later also reaches
        // skills registered earlier.
        for (const std::string& name : seed.collections) {
            const auto found = collections.find(name);
            // A name that is not among the built-in collections is passed over without an error.
            if (found != collections.end()) link_skill_to_collection(storage, found->second, result.skill_id);
        }
    }
    return counts;
}

}  // namespace vx
