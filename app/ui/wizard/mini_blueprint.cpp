/*
 * Draws a scaled-down picture of a node graph held as JSON. setGraph() filters the input and asks
 * for a repaint; each paint computes one Fit from the node positions and the widget's size, and
 * box() applies it, so lines and boxes share the same coordinates. Malformed values become zero
 * coordinates or skipped lines rather than errors.
 */
#include "ui/wizard/mini_blueprint.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

#include "common/json_reader.h"
#include "ui/common/theme.h"
#include "ui/common/widgets.h"

namespace vx::app {

namespace {

const QColor kLine{0x4B, 0x55, 0x63};

// A node without a usable position counts as lying at 0, so it is still drawn and still takes part
// in the fit.
double coordinate(const Json& node, const char* axis) {
    const Json* position = node.is_object() ? read::find(node, "position") : nullptr;
    if (!position || !position->is_object()) return 0;
    return MiniBlueprint::_num(read::find(*position, axis));
}

// Linear search in which the first match wins when ids repeat. Ids compare as JSON values, so the
// number 1 does not match the string "1". The result points into `nodes` and holds only while that
// array is unchanged.
const Json* nodeById(const Json& nodes, const Json& id) {
    for (const Json& node : nodes)
        if (node.is_object() && node.contains("id") && node["id"] == id) return &node;
    return nullptr;
}

// A missing or null name gives an empty string; a name of another type is shown as its JSON text,
// so the number 42 reads "42".
QString miniNodeName(const Json& node) {
    const Json* name = read::find(node, "name");
    return !name || name->is_null() ? QString()
           : name->is_string()      ? toQString(name->get<std::string>())
                                    : QString::fromStdString(name->dump());
}

}  // namespace

MiniBlueprint::MiniBlueprint(Json nodes, Json connections, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("wizard-mini-blueprint"));
    setGraph(std::move(nodes), std::move(connections));
}

void MiniBlueprint::setGraph(Json nodes, Json connections) {
    nodes_ = Json::array();
    names_.clear();
    if (nodes.is_array())
        for (Json& node : nodes)
            if (node.is_object()) {
                // The name has to be read before the node is moved away. Both lists grow together,
                // and paintEvent() relies on index i meaning the same node in each.
                names_.append(miniNodeName(node));
                nodes_.push_back(std::move(node));
            }
    connections_ = Json::array();
    if (connections.is_array())
        for (Json& c : connections)
            if (c.is_object()) connections_.push_back(std::move(c));
    update();
}

double MiniBlueprint::_num(const Json* value) {
    return value && value->is_number() ? value->get<double>() : 0.0;
}

// One node at (100, 50) in a 200 x 100 space spans 150 x 56. The ratios 184/150 and 84/56 both
// exceed 1, so the scale is 1 and ox = 25 - 100 = -75, which puts the box's left edge at 25.
MiniBlueprint::Fit MiniBlueprint::fit(const Json& nodes, double width, double height) {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    bool first = true;
    for (const Json& node : nodes) {
        const double x = coordinate(node, "x");
        const double y = coordinate(node, "y");
        minX = first ? x : std::min(minX, x);
        minY = first ? y : std::min(minY, y);
        maxX = std::max(maxX, x + 150);
        maxY = std::max(maxY, y + 56);
        first = false;
    }
    const double w = std::max(maxX - minX, 1.0);
    const double h = std::max(maxY - minY, 1.0);
    // The 16 leaves a margin of 8 on each side. The lower bound wins over fitting: a graph 2000
    // wide in a width of 200 would need 0.092, gets 0.12, and runs 20 past both edges.
    const double scale = std::clamp(std::min((width - 16) / w, (height - 16) / h), 0.12, 1.0);
    return Fit{scale, (width - w * scale) / 2 - minX * scale, (height - h * scale) / 2 - minY * scale};
}

QRectF MiniBlueprint::box(const Json& node, const Fit& f) {
    return QRectF(coordinate(node, "x") * f.scale + f.ox, coordinate(node, "y") * f.scale + f.oy,
                  150 * f.scale, 56 * f.scale);
}

void MiniBlueprint::paintEvent(QPaintEvent*) {
    if (nodes_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Fit f = fit(nodes_, width(), height());
    const auto center = [&](const Json& node) { return box(node, f).center(); };
    // Lines come before the boxes, which then cover the part of each line running to a centre.
    painter.setPen(QPen(kLine, 1.1));
    for (const Json& c : connections_) {
        const Json* source = c.contains("source") ? nodeById(nodes_, c["source"]) : nullptr;
        const Json* target = c.contains("target") ? nodeById(nodes_, c["target"]) : nullptr;
        if (!source || !target) continue;
        painter.drawLine(center(*source), center(*target));
    }
    QFont font = uiFont(std::clamp(10 * f.scale, 6.0, 10.0));
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    for (size_t i = 0; i < nodes_.size(); ++i) {
        const Json& node = nodes_[i];
        const QRectF r = box(node, f);
        painter.setPen(QPen(kLine, 1.0));
        painter.setBrush(theme::kPanel);
        painter.drawRoundedRect(r, 6, 6);
        // 138 is the box width of 150 less 6 on either side, scaled with the box.
        const double maxWidth = 138 * f.scale;
        // Two lines at most, the second cut with an ellipsis; only the part
        // two lines can show is laid out.
        const QString text = shownPrefix(names_[qsizetype(i)], font, maxWidth, 2);
        QStringList lines;
        QTextLayout layout(text, font);
        layout.beginLayout();
        while (lines.size() < 2) {
            QTextLine lineOut = layout.createLine();
            if (!lineOut.isValid()) break;
            lineOut.setLineWidth(maxWidth);
            lines << text.mid(lineOut.textStart(), lineOut.textLength()).trimmed();
            if (lines.size() == 2 && lineOut.textStart() + lineOut.textLength() < text.size())
                lines[1] = metrics.elidedText(text.mid(lineOut.textStart()), Qt::ElideRight, maxWidth);
        }
        layout.endLayout();
        painter.setPen(theme::kText);
        const double lineHeight = metrics.height();
        // Centres the block of lines: one line starts half a line height above the middle, two
        // start a full one above.
        double y = r.center().y() - lineHeight * lines.size() / 2;
        for (const QString& l : lines) {
            painter.drawText(QRectF(r.left(), y, r.width(), lineHeight), Qt::AlignCenter, l);
            y += lineHeight;
        }
    }
}

}  // namespace vx::app
