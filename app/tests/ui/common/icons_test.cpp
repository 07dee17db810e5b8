// Icons kept once drawn: a request gets the picture of its own name, colour,
// size and pixel ratio, and painting over a copy leaves the kept one alone.
#include <QPainter>
#include <QtTest>

#include "support/qtest_registry.h"
#include "ui/common/icons.h"

using namespace vx::app;

namespace {

// QPixmap has no equality operator, so pictures are turned into QImage, which compares pixel
// contents.
QImage drawn(const QString& name, const QColor& colour, int size, qreal ratio = 1.0) {
    return iconPixmap(name, colour, size, ratio).toImage();
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void eachRequestGetsItsOwnPicture_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("ratio");
        // Each row differs from the base picture, a red "add" of size 20 at ratio 1.0, in exactly
        // one property, so a lookup that ignored that property would return the base and fail.
        QTest::newRow("another name") << QStringLiteral("delete") << QColor(Qt::red) << 20 << 1.0;
        QTest::newRow("another colour") << QStringLiteral("add") << QColor(Qt::blue) << 20 << 1.0;
        // Same red, green and blue as the base; the alpha of 96 is the sole difference.
        QTest::newRow("another alpha") << QStringLiteral("add") << QColor(255, 0, 0, 96) << 20 << 1.0;
        QTest::newRow("another size") << QStringLiteral("add") << QColor(Qt::red) << 24 << 1.0;
        QTest::newRow("another ratio") << QStringLiteral("add") << QColor(Qt::red) << 20 << 2.0;
    }

    void eachRequestGetsItsOwnPicture() {
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        QFETCH(int, size);
        QFETCH(qreal, ratio);
        // The base is requested first so that it is already kept when the variant is asked for.
        const QImage base = drawn(QStringLiteral("add"), Qt::red, 20);
        const QImage other = drawn(name, colour, size, ratio);
        QVERIFY(other != base);
        // Asked again, after the base: still its own, not the base's.
        QCOMPARE(drawn(name, colour, size, ratio), other);
        // The ratio is read from the pixmap itself, apart from the image comparison.
        QCOMPARE(iconPixmap(name, colour, size, ratio).devicePixelRatio(), ratio);
        QCOMPARE(drawn(QStringLiteral("add"), Qt::red, 20), base);
    }

    void paintingOverACopyLeavesTheKeptPicture() {
        const QImage before = drawn(QStringLiteral("folder"), Qt::darkGreen, 16);
        QPixmap copy = iconPixmap(QStringLiteral("folder"), Qt::darkGreen, 16);
        {
            // QPixmap shares its data between copies until one is painted on. The inner block ends
            // the painter before the picture is requested again.
            QPainter painter(&copy);
            painter.fillRect(copy.rect(), Qt::black);
        }
        QCOMPARE(drawn(QStringLiteral("folder"), Qt::darkGreen, 16), before);
    }
};

VX_QTEST_MAIN(IconsTest)
#include "icons_test.moc"
