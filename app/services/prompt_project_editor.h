// The one way the prompt-project screens change a design document: a working
// copy held as a JSON map, section paths, lists made on demand, a changed flag
// set only by a real change, fresh record ids and the three-way rebase onto a
// newer stored revision. The editor notifies nobody; its caller redraws.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/wire_enum.h"

namespace vx::app {

class PromptProjectEditor {
public:
    // Works on a deep copy of `document`; changed false, id counter 0. The
    // data-model fields get local ids (see below).
    explicit PromptProjectEditor(const Json& document = Json::object());

    // The working document itself: one and the same object for the editor's
    // whole life. Its data-model fields carry local ids that snapshot() leaves
    // out.
    Json& workingDocument() { return doc_; }
    const Json& workingDocument() const { return doc_; }
    bool changed() const { return changed_; }
    qint64 idCounter() const { return idCounter_; }

    // Deep copy of the working document without the local field ids: what is
    // saved, evaluated, exported and compared.
    Json snapshot() const;
    // snapshot() as compact JSON text.
    QString snapshotText() const;

    // Readers: they create nothing and never set changed. Maps are live
    // (pointers into the working document, valid until the next structural
    // change); lists are new.
    QList<Json*> mapsAt(const QString& section, const QString& key);
    QStringList stringsAt(const QString& section, const QString& key) const;
    QStringList mapStrings(const QString& listKey, const QString& id, const QString& key) const;

    // Writers.
    void updateMap(const QString& section, const QString& listKey, const QString& id, const QString& key,
                   const Json& value);
    void removeMap(const QString& section, const QString& listKey, const QString& id);
    void setMapList(const QString& listKey, const QString& id, const QString& key, const QStringList& values);
    // `fields` is an object whose members follow "id" in their order.
    Json* addMap(const QString& section, const QString& listKey, const Json& fields, const QString& prefix);
    void setString(const QString& section, const QString& key, const QString& text);
    void setStrings(const QString& section, const QString& key, const QStringList& values);
    void replaceDocument(const Json& document);
    // replaceDocument for what no user did (the placement of diagrams never
    // laid out, on opening): the changed flag stays as it was, so the result
    // waits in the draft for the next save the user asks for.
    void placeDocument(const Json& document);
    QString newId(const QString& prefix);

    // Section records.
    QString nextRequirementCode() const;
    Json* addRequirement();
    Json* addContext();
    Json* addDecision();
    Json* addEntity();
    Json* addProcess();
    Json* addDiagram();
    Json* addSkill(const QString& name);
    Json* addTestCase();
    Json* addDeliverable();
    Json* addNote();

    // Palette colours, addressed by position.
    void addPaletteColor();
    void updatePaletteColor(int index, const QString& key, const QString& text);
    void removePaletteColor(int index);

    // Diagrams.
    Json* diagram(const QString& diagramId);
    QList<Json*> diagramNodes(const QString& diagramId);
    QList<Json*> diagramEdges(const QString& diagramId);
    Json* addDiagramNode(const QString& diagramId);
    Json* addDiagramEdge(const QString& diagramId, const QString& from, const QString& to);
    void updateDiagramNode(const QString& diagramId, const QString& nodeId, const QString& key,
                           const Json& value);
    void updateDiagramEdge(const QString& diagramId, const QString& edgeId, const QString& key,
                           const QString& text);
    void moveDiagramNode(const QString& diagramId, const QString& nodeId, double dx, double dy);
    void removeDiagramEdge(const QString& diagramId, const QString& edgeId);
    void removeDiagramNode(const QString& diagramId, const QString& nodeId);

    // Process programs.
    // A copy of the process's "pseudocode" map, or {"statements": []}.
    Json processProgram(const QString& processId) const;
    void setProcessProgram(const QString& processId, const Json& program);

    // Data-model fields, by the field's id (a local one for stored fields).
    void updateField(const QString& entityId, const QString& fieldId, const QString& key, const Json& value);
    void removeField(const QString& entityId, const QString& fieldId);
    Json* addField(const QString& entityId);

    // Three-way merge of `base` (the stored document the draft started from),
    // the working document and `newer` (the stored document now). On success
    // the working document holds the result; changed and the id counter stay.
    // A conflict throws StateError "Concurrent edits: <path>" and leaves
    // everything as it was.
    void rebaseDocument(const Json& base, const Json& newer);

    // The wall clock in microseconds that newId reads (tests fix it).
    static void setClock(std::function<qint64()> clock);

    // Deep sameness of JSON values: key order of maps does not matter, an
    // integer equals a real of the same value.
    static bool same(const Json& a, const Json& b);
    // Equality of plain values; a map or a list never equals anything.
    static bool valueEquals(const Json& a, const Json& b);
    // True for the ids this editor gives stored data-model fields.
    static bool isLocalFieldId(const Json& id);

private:
    Json& _mapAt(const QString& section);
    const Json* _findMap(const QString& section) const;
    Json& _listAt(const QString& section, const QString& key);
    Json* _entity(const QString& entityId);
    void _giveFieldIds(Json& document);

    Json doc_ = Json::object();
    bool changed_ = false;
    qint64 idCounter_ = 0;
    qint64 localFieldCounter_ = 0;
};

}  // namespace vx::app
