/*
 * Finds the skill folders of one GitHub repository through a chain of HTTP requests in which each
 * callback starts the next step. Run first asks for the whole tree and, when that yields no paths,
 * walks the base folders by their listings. Both roads fill paths_, and buildItems() then reads
 * the SKILL.md and a licence for each path and appends an item to result_. Cursors such as base_,
 * child_, nestedAt_ and item_ hold the position between callbacks, so a Run must have just one
 * step pending. finish() closes the chain with a result or an error.
 */
#include "services/skill_discovery.h"

#include <QByteArrayView>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>
#include <stdexcept>

#include "services/http_failure_text.h"
#include "services/remote_hosts.h"
#include "services/vpp_package/formats.h"

namespace vx::app {
namespace {

const QByteArray kUserAgent = QByteArrayLiteral("Vermilux/0.1");
const HttpHeaders kHeaders = {
    {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/vnd.github+json")}};
// The base folders of the folder road, in the order they are tried.
const QStringList kBaseFolders = {QStringLiteral("skills"), QStringLiteral(".claude/skills"),
                                  QStringLiteral(".gemini/skills"), QString()};

QString lastSegment(const QString& folder) {
    // Index -1 takes the part after the last slash, so ".claude/skills" gives "skills"; a text
    // without a slash comes back whole.
    return folder.section(QLatin1Char('/'), -1);
}

// What one GET gives the discovery: the text of a 200, none for a 404, and an
// exception for everything else.
std::optional<QString> fetched(const HttpResponse& response) {
    static const HttpFailureTexts texts{
        .insecure = QStringLiteral("The source redirected to an address that is not https"),
        .connectTimeout = QStringLiteral("The source did not respond in time"),
        .responseTimeout = QStringLiteral("The source did not respond in time"),
        .bodyTimeout = QStringLiteral("The source did not respond in time"),
        .tooLarge = QStringLiteral("The source sent a response that is too large"),
        .noConnection = QStringLiteral("No connection to the source: "),
    };
    // ok() speaks of the transfer and not of the status: a 404, 403 or 500 gets past this block
    // and is sorted out below.
    if (!response.ok()) {
        // A source that cannot be trusted, or a failure nobody could name,
        // is not one the discovery may step past.
        const QString text = httpFailureText(response, texts);
        if (response.failure == HttpFailure::insecure || response.failure == HttpFailure::other)
            throw AppException(text);
        // The exception type matters later: skipping() lets a DiscoveryException end the whole
        // discovery, while it answers other errors by dropping one skill.
        throw DiscoveryException(text);
    }
    // Absence is an ordinary answer here, because the search probes for SKILL.md and licence files
    // that may not exist. Throwing would stop the search at the first folder without one.
    if (response.status == 404) return std::nullopt;
    if (response.status == 403)
        throw DiscoveryException(QStringLiteral("GitHub rate limit reached. Try again in a while."));
    if (response.status != 200)
        throw DiscoveryException(QStringLiteral("The source responded ") + QString::number(response.status));
    // fromUtf8() would silently put replacement characters in place of bad bytes, so the body is
    // checked before it is converted.
    if (!QByteArrayView(response.body).isValidUtf8())
        throw FormatError(QStringLiteral("The source sent text that is not UTF-8"));
    return QString::fromUtf8(response.body);
}

// Turns whatever the parser throws into a FormatError that keeps the parser's message.
Json decoded(const QString& text) {
    try {
        return vpp::parseJson(text.toStdString());
    } catch (const std::exception& error) {
        throw FormatError(QString::fromUtf8(error.what()));
    }
}

// One discovery: its requests in turn, each step going on from the answer
// of the one before. It lives as long as a request holds it.
class Run : public std::enable_shared_from_this<Run> {
public:
    using Fail = std::function<void(std::exception_ptr)>;
    using Next = std::function<void(std::optional<QString>)>;

    Run(QObject* owner, QNetworkAccessManager* network, SkillDiscovery::Done done)
        : owner_(owner), network_(network), done_(std::move(done)) {}

    void start(const QString& address) {
        try {
            // repo_ has to be set before the first request, since the request paths are built from
            // it.
            repo_ = discovery::parseRepo(address);
        } catch (...) {
            return finish(std::current_exception());
        }
        findOnTree();
    }

private:
    // ---- requests ----

    void get(const QString& base, const QString& path, const HttpLimits& limits, Next next, Fail fail) {
        // The path must arrive percent-encoded, as the path builders leave it: strict mode rejects
        // a stray character instead of repairing it.
        const QUrl url(base + path, QUrl::StrictMode);
        HttpGet::start(
            network_, url, kUserAgent, kHeaders, limits,
            [next = std::move(next), fail = std::move(fail)](const HttpResponse& response) {
                std::optional<QString> text;
                try {
                    text = fetched(response);
                } catch (...) {
                    return fail(std::current_exception());
                }
                // Runs outside the try block, so fail hears of a bad response but not of an
                // exception thrown by the following step.
                next(std::move(text));
            },
            owner_);
    }
    // Adds JSON decoding to get(). A 404 reaches next as no value, while text that does not parse
    // goes to fail, so a missing folder stays distinct from a broken reply. The captured self
    // keeps the Run alive while the request is pending.
    void api(const QString& path, std::function<void(std::optional<Json>)> next, const Fail& fail) {
        get(
            remoteHosts().githubApi, path, discoveryLimits().api,
            [self = shared_from_this(), next = std::move(next), fail](std::optional<QString> text) {
                std::optional<Json> json;
                try {
                    if (text) json = decoded(*text);
                } catch (...) {
                    return fail(std::current_exception());
                }
                next(std::move(json));
            },
            fail);
    }
    // Captures no self of its own; the callbacks passed in must hold the Run, as those of the
    // callers here do.
    void raw(const QString& file, Next next, Fail fail) {
        get(remoteHosts().githubRaw, discovery::rawPath(repo_, file), discoveryLimits().raw, std::move(next),
            std::move(fail));
    }
    // The failure handler of the search phase: any error while folders are still being looked for
    // ends the discovery, unlike skipping(), which can go on with the next skill.
    Fail ending() {
        return [self = shared_from_this()](const std::exception_ptr& error) { self->finish(error); };
    }

    // ---- finding the skill folders: the tree road ----

    void findOnTree() {
        auto self = shared_from_this();
        api(
            discovery::treePath(repo_),
            [self](const std::optional<Json>& tree) {
                self->treeAbsent_ = !tree;
                // A 404 is passed on as a null Json, which readTree() reports as unusable. A
                // missing tree, a truncated one and one without skill folders therefore all lead
                // to the folder road.
                const discovery::TreeRead read = discovery::readTree(tree.value_or(Json()), self->repo_);
                if (read.usable && !read.paths.isEmpty()) {
                    self->paths_ = read.paths;
                    if (read.capped) self->complete_ = false;
                    return self->buildItems();
                }
                self->findInBase(0);
            },
            ending());
    }

    // ---- the folder road ----

    void findInBase(int base) {
        // Getting here means that no base gave a skill. If the tree and all four bases answered
        // 404, the outcome is an error; if even one listing existed, buildItems() runs over an
        // empty paths_ and the discovery succeeds with no items.
        if (base >= kBaseFolders.size()) {
            // Nothing at any address a repository answers: the repository itself is missing.
            if (treeAbsent_ && absentBases_ == kBaseFolders.size()) {
                return finish(std::make_exception_ptr(
                    DiscoveryException(QStringLiteral("Repository not found: ") + repo_.origin())));
            }
            return buildItems();
        }
        // Set before the request, because the callback and childPath() read the current base from
        // here.
        base_ = base;
        auto self = shared_from_this();
        const QString& folder = kBaseFolders[base];
        api(
            discovery::contentsPath(repo_, folder),
            [self, folder](const std::optional<Json>& listing) {
                if (!listing) ++self->absentBases_;
                const auto entries = discovery::readListing(listing.value_or(Json()));
                // A base that answers 404 or something other than a list is passed over, and the
                // next one is tried.
                if (!entries) return self->findInBase(self->base_ + 1);
                // The base folder can be a skill itself. For ".claude/skills" the key is the
                // folder and the fallback name "skills"; for the root the key is "." and the
                // fallback name is the repository's.
                if (discovery::holdsSkillFile(*entries)) {
                    self->paths_.append({folder, folder.isEmpty() ? QStringLiteral(".") : folder,
                                         folder.isEmpty() ? self->repo_.name : lastSegment(folder)});
                }
                const discovery::FirstLevel level = discovery::firstLevelFolders(*entries);
                if (level.capped) self->complete_ = false;
                self->children_ = level.names;
                self->child_ = 0;
                self->nextChild();
            },
            ending());
    }

    QString childPath(const QString& name) const {
        const QString& folder = kBaseFolders[base_];
        return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
    }

    // Records one folder; true when the cap is reached and the search ends.
    bool record(DiscoveredSkillPath path) {
        paths_.append(std::move(path));
        if (paths_.size() < kMaxDiscoveredSkills) return false;
        // Stopped at the cap: whatever lies beyond was not looked at.
        complete_ = false;
        buildItems();
        return true;
    }

    // Looks at one first-level folder per call and moves on through callbacks. A folder with its
    // own SKILL.md is recorded and not searched deeper; otherwise its listing is fetched and
    // nextNested() takes over.
    void nextChild() {
        if (child_ >= children_.size()) {
            // The first base with a find ends the search: a skill under "skills" means that
            // ".claude/skills" is not looked at.
            if (!paths_.isEmpty()) return buildItems();
            return findInBase(base_ + 1);
        }
        auto self = shared_from_this();
        const QString name = children_[child_];
        const QString path = childPath(name);
        raw(
            discovery::skillFile(path),
            [self, name, path](const std::optional<QString>& text) {
                if (text) {
                    // True means that record() has already started buildItems(). Advancing child_
                    // as well would set a second chain of requests running on the same cursors.
                    if (self->record({path, name, name})) return;
                    ++self->child_;
                    return self->nextChild();
                }
                self->api(
                    discovery::contentsPath(self->repo_, path),
                    [self](const std::optional<Json>& listing) {
                        const auto entries = discovery::readListing(listing.value_or(Json()));
                        // A folder that cannot be listed counts as having no subfolders, so
                        // nextNested() moves straight on to the next child.
                        self->nested_ = entries ? discovery::nestedFolders(*entries) : QStringList();
                        self->nestedAt_ = 0;
                        self->nextNested();
                    },
                    self->ending());
            },
            ending());
    }

    // The second and deepest level of the folder road. child_ moves on only when this list is used
    // up, because the paths built here still need the current child.
    void nextNested() {
        if (nestedAt_ >= nested_.size()) {
            ++child_;
            return nextChild();
        }
        auto self = shared_from_this();
        const QString child = children_[child_];
        const QString name = nested_[nestedAt_];
        const QString path = childPath(child) + QLatin1Char('/') + name;
        raw(
            discovery::skillFile(path),
            [self, child, name, path](const std::optional<QString>& text) {
                // The key leaves out the base folder: under "skills", child "a" with subfolder "b"
                // has the folder "skills/a/b" but the key "a/b".
                if (text && self->record({path, child + QLatin1Char('/') + name, name})) return;
                ++self->nestedAt_;
                self->nextNested();
            },
            ending());
    }

    // ---- building the items ----

    void buildItems() {
        item_ = 0;
        nextItem();
    }

    // Handles the path at item_ and ends the discovery after the last one. SKILL.md is fetched
    // here even if the folder road has already read it, since paths_ keeps no text.
    void nextItem() {
        if (item_ >= paths_.size()) return finish(nullptr);
        if (result_.items.size() >= kMaxDiscoveredSkills) {
            complete_ = false;
            return finish(nullptr);
        }
        auto self = shared_from_this();
        const DiscoveredSkillPath path = paths_[item_];
        raw(
            discovery::skillFile(path.folder),
            [self, path](std::optional<QString> text) {
                // A SKILL.md that answers 404 is left out without clearing complete_, as the file
                // is absent rather than unreadable.
                if (!text) return self->skipItem(false);
                // The skill's own folder is asked first, and the repository root only when that
                // gives no recognised licence. One skill can thus take seven requests: its
                // SKILL.md, three candidates in its folder and three at the root.
                self->detectLicense(path.folder, 0, [self, path, text = *text](const QString& license) {
                    if (!license.isEmpty()) return self->addItem(path, text, license);
                    self->detectLicense(QString(), 0, [self, path, text](const QString& root) {
                        self->addItem(path, text, root);
                    });
                });
            },
            skipping());
    }

    void addItem(const DiscoveredSkillPath& path, const QString& text, const QString& license) {
        result_.items.append(discovery::discoveryItem(repo_, path, text, license));
        skipItem(false);
    }

    // Also the normal way forward after an item was added. Passing true marks the result as
    // incomplete, so that a skill dropped by an error is not taken for one that is gone.
    void skipItem(bool failed) {
        if (failed) complete_ = false;
        ++item_;
        nextItem();
    }

    // While one skill is read, the discovery's own failures end it all; any
    // other skips that skill.
    Fail skipping() {
        // Rethrowing is the way to learn the type inside an exception_ptr. A timeout arrives as a
        // DiscoveryException and ends the run, while a SKILL.md that is not UTF-8 costs just that
        // skill.
        return [self = shared_from_this()](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const DiscoveryException&) {
                self->finish(error);
            } catch (...) {
                self->skipItem(true);
            }
        };
    }

    // The first licence file that exists in the folder decides.
    void detectLicense(const QString& folder, int candidate,
                       const std::function<void(const QString&)>& next) {
        static const QStringList kCandidates = {QStringLiteral("LICENSE"), QStringLiteral("LICENSE.txt"),
                                                QStringLiteral("LICENSE.md")};
        // An empty text stands both for no licence file and for one that licenseOf() does not
        // recognise; nextItem() treats the two alike.
        if (candidate >= kCandidates.size()) return next(QString());
        const QString file =
            folder.isEmpty() ? kCandidates[candidate] : folder + QLatin1Char('/') + kCandidates[candidate];
        auto self = shared_from_this();
        raw(
            file,
            [self, folder, candidate, next](std::optional<QString> text) {
                // An unrecognised LICENSE still ends the search in this folder, so LICENSE.txt and
                // LICENSE.md are not tried after it.
                if (text) return next(discovery::licenseOf(*text));
                self->detectLicense(folder, candidate + 1, next);
            },
            skipping());
    }

    // The single exit of a Run. On failure the result stays at its defaults, with complete still
    // true, so a receiver has to check ok() before using it.
    void finish(const std::exception_ptr& error) {
        if (finished_) return;
        finished_ = true;
        DiscoveryOutcome outcome;
        outcome.error = error;
        if (!error) {
            outcome.result = std::move(result_);
            outcome.result.complete = complete_;
        }
        // done_ is emptied before the call, so the callback cannot run twice and its captures are
        // released once it returns.
        if (auto done = std::exchange(done_, nullptr)) done(outcome);
    }

    QPointer<QObject> owner_;
    // Belongs to the SkillDiscovery that started the run and is shared by all its runs.
    QNetworkAccessManager* network_;
    SkillDiscovery::Done done_;
    GitHubRepo repo_;
    QList<DiscoveredSkillPath> paths_;
    // Starts true and is only ever cleared; finish() copies it into the result.
    bool complete_ = true;
    bool treeAbsent_ = false;
    // Counts the base listings that answered 404; compared with the number of bases to tell a
    // missing repository from one without skills.
    int absentBases_ = 0;
    int base_ = 0;
    QStringList children_;
    int child_ = 0;
    QStringList nested_;
    int nestedAt_ = 0;
    int item_ = 0;
    DiscoveryResult result_;
    bool finished_ = false;
};

}  // namespace

// Gives out a reference to one shared object. Requests read it when they start, so a change
// affects later requests and not those already running.
DiscoveryLimits& discoveryLimits() {
    static DiscoveryLimits limits;
    return limits;
}

SkillDiscovery::SkillDiscovery(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)) {}

SkillDiscovery::~SkillDiscovery() {
    // Requests first, while the client they run on still exists.
    for (HttpGet* get : findChildren<HttpGet*>(Qt::FindDirectChildrenOnly))
        delete get;
}

void SkillDiscovery::discoverGitHub(const QString& address, Done done) {
    // The queued call holds the Run until start(), and from then on the callbacks of the pending
    // request do. Each call gets a Run of its own, so discoveries can overlap without sharing
    // cursors.
    auto run = std::make_shared<Run>(this, network_, std::move(done));
    // A refused address, too, reaches the caller later on the loop.
    QMetaObject::invokeMethod(
        this, [run, address] { run->start(address); }, Qt::QueuedConnection);
}

void fetchSourceIndex(QObject* context, std::function<void(const IndexRead&)> done) {
    // A client for this request alone, closed once the body is read.
    auto* network = new QNetworkAccessManager(context);
    HttpGet::start(
        network, QUrl(remoteHosts().catalogueServer + QStringLiteral("/datos/market.json"), QUrl::StrictMode),
        QByteArrayLiteral("Vermilux-Studio/0.3"), {}, discoveryLimits().index,
        [network, done = std::move(done)](const HttpResponse& response) {
            // Deferred, because this callback runs on behalf of a request that is a child of the
            // client; deleting it at once would destroy that request during its own call.
            network->deleteLater();
            static const HttpFailureTexts texts{
                .insecure = QStringLiteral("The catalog server's address is not secure (https)"),
                .connectTimeout = QStringLiteral("The catalog server did not respond in time"),
                .responseTimeout = QStringLiteral("The catalog server did not respond in time"),
                .bodyTimeout = QStringLiteral("The catalog server did not respond in time"),
                .tooLarge = QStringLiteral("The index is too large"),
                .noConnection = QStringLiteral("No connection to the catalog server: "),
            };
            IndexRead read;
            if (response.ok()) {
                read.body = response.body;
            } else {
                read.error = httpFailureText(response, texts);
            }
            if (done) done(read);
        },
        network);
}

}  // namespace vx::app
