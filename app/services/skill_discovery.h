// Skill discovery in a GitHub repository: the skill folders (each with a
// SKILL.md) found through the recursive tree or, failing that, the folder
// listings, each read into one discovery item for the core's skill.discover.
// Also the read of the online source index on the catalogue server. Requests
// run one after the other on the UI thread's loop, under our own limits.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <exception>
#include <functional>

#include "common/wire_enum.h"  // Json
#include "services/http_get.h"
#include "services/skill_discovery_read.h"

class QNetworkAccessManager;

namespace vx::app {

// Process-wide; tests shorten them.
struct DiscoveryLimits {
    // Tree and folder listings.
    HttpLimits api{10'000, 20'000, 60'000, 0, qint64(16) << 20};
    // SKILL.md and licence files.
    HttpLimits raw{10'000, 20'000, 60'000, 0, qint64(1) << 20};
    // The source index: 10 s to the response, connect included.
    HttpLimits index{10'000, 10'000, 10'000, 10'000, qint64(4) << 20};
};
DiscoveryLimits& discoveryLimits();

struct DiscoveryResult {
    QList<Json> items;
    // The whole repository was read: no cap reached and no folder skipped by
    // an error, so a skill missing from `items` is really gone.
    bool complete = true;
};

struct DiscoveryOutcome {
    DiscoveryResult result;
    std::exception_ptr error;  // set when the discovery failed

    bool ok() const { return !error; }
};

class SkillDiscovery : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const DiscoveryOutcome&)>;

    // Owns its one HTTP client; deleting the service stops a discovery
    // without calling back.
    explicit SkillDiscovery(QObject* parent = nullptr);
    ~SkillDiscovery() override;

    // The items of the repository at `address` (as the user typed it), in the
    // order their folders were found, at most 300. `done` runs once, later on
    // the loop. Its error is a DiscoveryException for a refused address and
    // the network failures, or the error that passed through.
    void discoverGitHub(const QString& address, Done done);

private:
    QNetworkAccessManager* network_;
};

struct IndexRead {
    QByteArray body;  // whatever body arrived, whatever the status
    QString error;    // empty when a body arrived
    bool ok() const { return error.isEmpty(); }
};

// GET /datos/market.json on the catalogue server; `done` runs once, later on
// the loop, unless `context` goes away first. The client lives only as long
// as the request.
void fetchSourceIndex(QObject* context, std::function<void(const IndexRead&)> done);

}  // namespace vx::app
