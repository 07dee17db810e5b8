// The read-only view of the export files of the stored revision: the paths
// beside the chosen file's content.
#pragma once

#include <QDialog>
#include <QList>

#include "model/prompt_project.h"

class QListWidget;
class QPlainTextEdit;

namespace vx::app::pp {

class PackageDialog : public QDialog {
    Q_OBJECT
public:
    PackageDialog(const QList<ExportFile>& files, qint64 revision, bool dirty, QWidget* parent = nullptr);

    int selected() const { return _selected; }

private:
    void select(int index);

    QList<ExportFile> files_;
    int _selected = 0;
    QListWidget* paths_;
    QPlainTextEdit* content_;
};

}  // namespace vx::app::pp
