/*
 * Builds a nested tree from slash-separated paths by asking child() for one level after another,
 * and gives the short size and icon name of a file.
 */
#include "state/project_file_tree.h"

#include <utility>

namespace vx::app {

TreeNode& TreeNode::child(const QString& childName, bool directory, qint64 childSize) {
    // Name and kind must both match, so a file and a folder of one name stay apart. The reference
    // returned holds only until this node's children grow.
    for (TreeNode& existing : children)
        if (existing.name == childName && existing.isDirectory == directory) return existing;
    children.append(TreeNode{childName, directory, childSize, {}});
    return children.last();
}

TreeNode _buildTree(const QList<FileEntry>& entries) {
    TreeNode root;
    for (const FileEntry& entry : entries) {
        const QStringList parts = entry.path.split(QLatin1Char('/'));
        TreeNode* node = &root;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const bool last = i == parts.size() - 1;
            // For "src/a.cpp" this finds or adds the folder src, then the file a.cpp; only the
            // last part takes the entry's kind and size.
            node = &node->child(parts[i], last ? entry.isDirectory : true, last ? entry.size : 0);
        }
    }
    return root;
}

QString _size(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QLatin1Char('B');
    // 1536 bytes give "1.5K".
    if (bytes < 1048576) return QString::number(double(bytes) / 1024, 'f', 1) + QLatin1Char('K');
    return QString::number(double(bytes) / 1048576, 'f', 1) + QLatin1Char('M');
}

QString _fileIcon(const QString& fileName) {
    // Only the text after the last dot counts, so "a.tar.gz" is looked up as "gz"; without a match
    // the name is "description".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    static const QList<std::pair<QStringList, const char*>> table{
        {{QStringLiteral("py")}, "data_object"},
        {{QStringLiteral("dart")}, "flutter_dash"},
        {{QStringLiteral("cs")}, "code"},
        {{QStringLiteral("rs")}, "settings_applications"},
        {{QStringLiteral("cpp"), QStringLiteral("cc"), QStringLiteral("h"), QStringLiteral("hpp")}, "memory"},
        {{QStringLiteral("gd")}, "sports_esports"},
        {{QStringLiteral("json")}, "data_array"},
        {{QStringLiteral("md")}, "menu_book"},
        {{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("svg"), QStringLiteral("ico")},
         "image"},
        {{QStringLiteral("exe")}, "apps"},
    };
    for (const auto& [extensions, name] : table)
        if (extensions.contains(ext)) return QString::fromLatin1(name);
    return QStringLiteral("description");
}

}  // namespace vx::app
