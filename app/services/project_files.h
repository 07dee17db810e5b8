// The one way screens touch a project's folder on disk: list it as a tree,
// test, read and write files inside it. Every relative path is joined to the
// root and refused when its resolved form lies outside the root, so neither
// ".." nor a link inside the folder leads out.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vx::app {

struct FileEntry {
    QString path;  // relative to the root, "/" between parts, no leading "/"
    bool isDirectory = false;
    qint64 size = 0;  // 0 for a directory

    bool operator==(const FileEntry&) const = default;
};

class ProjectFiles {
public:
    static constexpr int kMaxEntries = 3000;
    // Callers re-import what they read and compare it, so a read is whole or
    // refused, never cut.
    static constexpr qint64 kMaxReadBytes = 64LL * 1024 * 1024;

    explicit ProjectFiles(QString root) : root_(std::move(root)) {}

    const QString& root() const { return root_; }

    // The folder in depth-first pre-order, members sorted by their path in
    // lower case, at most kMaxEntries; empty when the root does not exist.
    // StateError for an empty or relative root; AppException when a folder
    // cannot be listed.
    QList<FileEntry> arbol() const;
    // True when the path lies inside the root and names an existing file.
    bool existe(const QString& relative) const;
    // The file's whole text. StateError when outside, missing, too large or
    // not valid UTF-8.
    QString leer(const QString& relative) const;
    // Writes the file atomically (a temporary beside it, then renamed),
    // creating its folders. StateError when outside, when the path passes
    // through a link, or when the write fails. Each folder is opened from
    // the one above it, never through a link, so a name swapped for a link
    // meanwhile cannot lead the write, or its temporary, out of the root.
    void escribir(const QString& relative, const QString& text) const;

    // The root, "/" and the relative path with "\" read as "/" and leading
    // separators dropped.
    QString join(const QString& relative) const;
    // Whether the joined path, resolved, is the root or lies below it.
    bool dentroDe(const QString& relative) const;

    // The path with "." and ".." segments resolved and links in its existing
    // part followed; "/" separators.
    static QString _norm(const QString& path);
    QString _rootNorm() const;

private:
    bool rootUsable() const;
    void requireRoot() const;
    void requireInside(const QString& relative) const;
    // Writes the bytes at the path below the root, making its folders;
    // StateError when a component below the root is a link, whether or not
    // it leads anywhere, or when the write fails.
    void writeBelowRoot(const QString& relative, const QByteArray& bytes) const;
#ifdef Q_OS_WIN
    // StateError when a component of the joined path below the root is a
    // link, whether or not it leads anywhere.
    void refuseLinks(const QString& relative) const;
#endif

    QString root_;
};

}  // namespace vx::app
