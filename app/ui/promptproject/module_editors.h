// The editors of the design document's modules: each builds the module's
// content into the layout with the pieces of the editor context. The build
// module has its panel of its own (build_tasks_panel.h).
#pragma once

class QVBoxLayout;

namespace vx::app::pp {

class EditorContext;

void identityEditor(EditorContext& context, QVBoxLayout* layout);
void requirementsEditor(EditorContext& context, QVBoxLayout* layout);
void contextsEditor(EditorContext& context, QVBoxLayout* layout);
void architectureEditor(EditorContext& context, QVBoxLayout* layout);
void dataEditor(EditorContext& context, QVBoxLayout* layout);
void processesEditor(EditorContext& context, QVBoxLayout* layout);
void notesEditor(EditorContext& context, QVBoxLayout* layout);
void instructionsEditor(EditorContext& context, QVBoxLayout* layout);
void deliverablesEditor(EditorContext& context, QVBoxLayout* layout);
void testingEditor(EditorContext& context, QVBoxLayout* layout);
void skillsEditor(EditorContext& context, QVBoxLayout* layout);
void visualEditor(EditorContext& context, QVBoxLayout* layout);
void mockupsEditor(EditorContext& context, QVBoxLayout* layout);
void diagramsEditor(EditorContext& context, QVBoxLayout* layout);

}  // namespace vx::app::pp
