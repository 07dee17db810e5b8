// The project folder as the solution explorer's Files tab shows it: the tree
// of a flat listing, file sizes in short form and an icon name per file.
// Widget-free.
#pragma once

#include <QList>
#include <QString>

#include "services/project_files.h"

namespace vx::app {

struct TreeNode {
    QString name;  // empty for the root
    bool isDirectory = true;
    qint64 size = 0;
    QList<TreeNode> children;  // in order of first appearance

    // The first child with this name and kind, appended when there is none.
    TreeNode& child(const QString& childName, bool directory, qint64 childSize);
};

// The folder tree of a flat list of entries.
TreeNode _buildTree(const QList<FileEntry>& entries);
// "1023B", "1.0K", "1024.0K", "1.0M".
QString _size(qint64 bytes);
// A Material Icons name by the file's extension, compared in lower case.
QString _fileIcon(const QString& fileName);

}  // namespace vx::app
