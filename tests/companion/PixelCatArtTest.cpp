#include "design/CatColorPalette.h"
#include "companion/PixelArtCanvas.h"
#include "companion/PixelCatSprites.h"
#include "core/Localization.h"
#include "core/MeterixPreferences.h"

#include "support/gui/GrabSupport.h"
#include "support/Speaking.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace meterix {
namespace {

struct BreedRow {
    PixelCatBreed breed;
    const char* raw;
    const char* english;
};

const BreedRow kBreeds[] = {
    {PixelCatBreed::orangeTabby, "치즈 태비", "Orange Tabby"},
    {PixelCatBreed::calico, "삼색이", "Calico"},
    {PixelCatBreed::tuxedo, "턱시도", "Tuxedo"},
    {PixelCatBreed::snowWhite, "터키시 앙고라", "Turkish Angora"},
    {PixelCatBreed::blackCat, "검은 고양이", "Black Cat"},
};

// What each frame must show: its ear row, its lowest filled row, open eyes.
struct FrameRule {
    CatSprite sprite;
    int earRow;
    int lowestRow;
    bool eyesOpen;
};

const FrameRule kFrameRules[] = {
    {CatSprite::walk1, 2, 11, true},    {CatSprite::walk2, 2, 11, true},
    {CatSprite::idle1, 2, 11, true},    {CatSprite::idle2, 2, 11, true},
    {CatSprite::sit1, 3, 12, true},     {CatSprite::sit2, 3, 12, false},
    {CatSprite::wash1, 3, 12, false},   {CatSprite::wash2, 3, 12, false},
    {CatSprite::loaf, 4, 11, true},     {CatSprite::sleep1, 7, 12, false},
    {CatSprite::sleep2, 7, 12, false},  {CatSprite::stretch, 4, 11, true},
    {CatSprite::happy, 1, 9, false},    {CatSprite::dangle1, 1, 14, false},
    {CatSprite::dangle2, 1, 13, false}, {CatSprite::dangle3, 1, 13, false},
};

// A cell's colour by its letter: the coat's role, closed eyes one near-black
// in every coat, anything else nothing.
QColor expectedColour(const CatColorPalette& coat, QChar cell) {
    switch (cell.unicode()) {
    case 'B': return coat.body;
    case 'D': return coat.dark;
    case 'W': return coat.white;
    case 'P': return coat.pink;
    case 'E': return coat.eye;
    case '-': return QColor::fromRgbF(0.15f, 0.15f, 0.18f);
    default: return QColor(0, 0, 0, 0);
    }
}

QString at(const PixelCatFrame& f, int r, int c, int n) {
    return f.rows.at(r).mid(c, n);
}

TEST(PixelCatBreeds, RawValuesNamesAndFallback) {
    QTemporaryDir dir;
    auto settings = std::make_shared<QSettings>(dir.filePath("p.ini"), QSettings::IniFormat);
    MeterixPreferences preferences(settings);
    for (const BreedRow& row : kBreeds) {
        EXPECT_EQ(rawValue(row.breed), QString::fromUtf8(row.raw));
        EXPECT_EQ(pixelCatBreedFromRawValue(QString::fromUtf8(row.raw)), row.breed);
        test::speak(ResolvedLanguage::english);
        EXPECT_EQ(displayName(row.breed), QString::fromUtf8(row.english));
        test::speak(ResolvedLanguage::korean);
        EXPECT_EQ(displayName(row.breed), QString::fromUtf8(row.raw));
        preferences.setPixelCatBreedRaw(QString::fromUtf8(row.raw));
        EXPECT_EQ(preferences.pixelCatBreed(), row.breed);
    }
    test::speak();
    for (const char* stray : {"", "calico", "치즈", "Black Cat"}) {
        EXPECT_EQ(pixelCatBreedFromRawValue(QString::fromUtf8(stray)), std::nullopt) << stray;
        preferences.setPixelCatBreedRaw(QString::fromUtf8(stray));
        EXPECT_EQ(preferences.pixelCatBreed(), PixelCatBreed::orangeTabby) << stray;
    }
}

// Every frame: 16 x 16 over the legend, row 0 and column 0 empty, the head of
// walk1 in place with open or closed eyes as the pose has them, and the pose's
// ear row and ground line.
TEST(PixelCatSprites, FrameTableMeetsItsRules) {
    ASSERT_EQ(PixelCatSprites::all().size(), 16);
    QSet<QStringList> distinct;
    for (const FrameRule& rule : kFrameRules) {
        SCOPED_TRACE(int(rule.sprite));
        const PixelCatFrame& f = PixelCatSprites::frame(rule.sprite);
        distinct.insert(f.rows);
        ASSERT_EQ(f.lineCount(), 16);
        int firstFilled = -1, lastFilled = -1;
        for (int r = 0; r < 16; ++r) {
            const QString& row = f.rows.at(r);
            ASSERT_EQ(row.size(), 16) << "row " << r;
            for (QChar ch : row)
                EXPECT_TRUE(QStringLiteral("BDWPE-.").contains(ch)) << "row " << r;
            EXPECT_EQ(row.at(0), QLatin1Char('.')) << "row " << r;
            if (row.count(QLatin1Char('.')) != 16) {
                if (firstFilled < 0) firstFilled = r;
                lastFilled = r;
            }
        }
        EXPECT_EQ(firstFilled, rule.earRow);
        EXPECT_EQ(lastFilled, rule.lowestRow);
        // The ears and the head below them.
        const int r = rule.earRow;
        const int c = int(f.rows.at(r).indexOf(QStringLiteral("D...D")));
        ASSERT_GE(c, 2);
        EXPECT_EQ(at(f, r + 1, c, 5), QStringLiteral("BP.PB"));
        EXPECT_EQ(at(f, r + 2, c - 1, 7), QStringLiteral("BBBBBBB"));
        EXPECT_EQ(at(f, r + 5, c - 1, 7), QStringLiteral("BWWPWWB"));
        const QString all = f.rows.join(QString());
        if (rule.eyesOpen) {
            EXPECT_EQ(at(f, r + 3, c - 1, 7), QStringLiteral("BEEBEEB"));
            EXPECT_EQ(at(f, r + 4, c - 1, 7), QStringLiteral("BEWBEEW"));
            EXPECT_FALSE(all.contains(QLatin1Char('-')));
        } else {
            EXPECT_EQ(at(f, r + 3, c - 1, 7), QStringLiteral("BBBBBBB"));
            EXPECT_EQ(at(f, r + 4, c - 1, 7), QStringLiteral("B--B--B"));
            EXPECT_FALSE(all.contains(QLatin1Char('E')));
        }
    }
    EXPECT_EQ(distinct.size(), 16);
    // Frame pairs that animate differ where the pose says they do.
    const auto& sleep1 = PixelCatSprites::frame(CatSprite::sleep1).rows.at(12);
    const auto& sleep2 = PixelCatSprites::frame(CatSprite::sleep2).rows.at(12);
    EXPECT_EQ(sleep2.count(QLatin1Char('W')), sleep1.count(QLatin1Char('W')) - 2);
}

TEST(PixelArtCanvas, SizesFromTheFirstRowAndTheRowCount) {
    struct Row {
        QStringList rows;
        double px;
        QSizeF size;
    };
    const Row rows[] = {
        {PixelCatSprites::walk1().rows, 1.35, QSizeF(21.6, 21.6)},
        {{QStringLiteral("BBB"), QStringLiteral("BBBBBB")}, 2, QSizeF(6, 4)},
        {{}, 1.35, QSizeF(21.6, 0)},
        {{}, 10, QSizeF(160, 0)},
    };
    for (const Row& row : rows) {
        const QSizeF s = PixelArtCanvas::canvasSize(PixelCatFrame(row.rows), row.px);
        EXPECT_NEAR(s.width(), row.size.width(), 1e-9);
        EXPECT_NEAR(s.height(), row.size.height(), 1e-9);
    }
    PixelArtCanvas canvas(PixelCatSprites::walk1(), palette(PixelCatBreed::tuxedo), 1.35);
    EXPECT_EQ(canvas.sizeHint(), QSize(22, 22));
}

// Each frame in each coat, painted at 10 per cell: the centre of every cell
// has its letter's colour.
TEST(PixelArtCanvas, CellCentresHaveTheirCoatColours) {
    QList<QImage> sheets;
    for (const BreedRow& row : kBreeds) {
        QList<QImage> frames;
        for (CatSprite sprite : PixelCatSprites::all()) {
            const PixelCatFrame& f = PixelCatSprites::frame(sprite);
            QImage image(160, 160, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            {
                QPainter p(&image);
                PixelArtCanvas::paint(p, f, palette(row.breed), 10);
            }
            for (int r = 0; r < 16; ++r)
                for (int c = 0; c < 16; ++c) {
                    const QColor want = expectedColour(palette(row.breed), f.rows.at(r).at(c));
                    ASSERT_TRUE(test::colourNear(image.pixelColor(c * 10 + 5, r * 10 + 5), want, 1))
                        << row.english << " frame " << int(sprite) << " r" << r << " c" << c;
                }
            frames.append(image);
        }
        sheets.append(test::sheet(frames, QColor(128, 128, 128), 4));
    }
    EXPECT_FALSE(
        test::saveGrab(test::stack(sheets, QColor(128, 128, 128)), "cat-frames-all-coats").isEmpty());
}

TEST(PixelArtCanvas, LongerRowsPaintPastTheEdgeAndAnEmptyFramePaintsNothing) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        PixelArtCanvas::paint(p, PixelCatFrame({QStringLiteral("B"), QStringLiteral("BBB")}),
                              palette(PixelCatBreed::calico), 10);
    }
    EXPECT_EQ(PixelArtCanvas::canvasSize(PixelCatFrame({QStringLiteral("B"), QStringLiteral("BBB")}), 10),
              QSizeF(10, 20));
    EXPECT_EQ(image.pixelColor(25, 15).alpha(), 255); // third cell of the second row, outside the 10 pt width
    EXPECT_EQ(image.pixelColor(15, 5).alpha(), 0);

    PixelArtCanvas empty(PixelCatFrame(), palette(PixelCatBreed::blackCat), 1.35);
    empty.resize(22, 10);
    EXPECT_EQ(test::inkIn(test::renderWidget(empty), QRect(0, 0, 22, 10)), 0);
}

} // namespace
} // namespace meterix
