// libFuzzer target over stored mockup documents drawn: any text read as a
// document, then every node's component layer built and the whole tree
// painted as the canvas and as the preview draw it. Drawing must never fail
// on a node's data.
#include <QByteArrayView>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/core_exception.h"
#include "model/mockup.h"
#include "ui/mockups/component_render.h"
#include "ui/mockups/mockup_drawing.h"

namespace {

void visit(const vx::app::VisualNode& node, int depth) {
    if (depth > 200) return;
    (void)vx::app::mockup::mockupComponentLayer(node);
    (void)vx::app::mockup::nodePicture(node, vx::app::mockup::NodeLook::canvas);
    for (const vx::app::VisualNode& child : node.children)
        visit(child, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const vx::app::Json json = vx::app::Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded()) return 0;
    try {
        const vx::app::MockupDoc document = vx::app::MockupDoc::fromJson(json);
        visit(document.root, 0);
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.scale(0.05, 0.05);
        vx::app::mockup::paintTree(painter, document.root, vx::app::mockup::NodeLook::canvas);
        vx::app::mockup::paintTree(painter, document.root, vx::app::mockup::NodeLook::preview);
    } catch (const vx::app::AppException&) {
        // Not a document: refused with a message, as the app refuses it.
    }
    return 0;
}
