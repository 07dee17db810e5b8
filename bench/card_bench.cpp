// One node card painted into its picture, as the canvas does whenever a card's
// look or the zoom changes: a card whose description is 10 MB of words beside
// one with a short description. Goal: the long one within 1.5 times the short.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "l10n/app_localizations.h"
#include "state/editor_controller.h"
#include "timing_reporter.h"
#include "ui/editor/canvas_frame.h"
#include "ui/editor/card_painter.h"

namespace {

using namespace vx::app;

constexpr qsizetype kLongBytes = qsizetype(10) * 1024 * 1024;

BlueprintCanvas::Card makeCard(const QString& description) {
    BlueprintCanvas::Card card;
    card.id = QStringLiteral("n1");
    card.kind = NodeKind::component;
    card.name = QStringLiteral("Checkout service");
    card.description = description;
    card.rect = canvas::cardRect(QPointF(0, 0), false);
    return card;
}

// Words of varied length with spaces, as a pasted document would be.
QString longDescription() {
    const QString words =
        QStringLiteral("Checks the order lines, prices and stock before it books the payment. ");
    QString text;
    text.reserve(kLongBytes + words.size());
    while (text.size() < kLongBytes)
        text += words;
    return text;
}

void paintOnce(benchmark::State& state, const BlueprintCanvas::Card& card) {
    const AppLocalizationsEn l10n;
    QImage image(int(kCardWidth) + 24, int(card.rect.height()) + 24, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.translate(12, 12);
        paintCard(p, card, l10n);
    }
}

void BM_ShortDescriptionCard(benchmark::State& state) {
    paintOnce(
        state,
        makeCard(QStringLiteral("Checks the order lines, prices and stock before it books the payment.")));
}

void BM_LongDescriptionCard(benchmark::State& state) {
    paintOnce(state, makeCard(longDescription()));
}

}  // namespace

BENCHMARK(BM_ShortDescriptionCard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LongDescriptionCard)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return vx::bench::run_benchmarks(argc, argv, [](const vx::bench::TimingReporter& reporter) {
        const double shortCard = reporter.seconds("BM_ShortDescriptionCard");
        const double longCard = reporter.seconds("BM_LongDescriptionCard");
        if (shortCard > 0 && longCard > 0)
            std::printf("card with a 10 MB description: %.3f ms, %.2fx the short one (goal 1.5x)\n",
                        longCard * 1e3, longCard / shortCard);
    });
}
