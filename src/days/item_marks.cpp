#include "days/item_marks.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace oravel {

QColor PaletteColor(int index) {
    static const QColor palette[16] = {
        {0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
        {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
        {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
        {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    return index >= 0 && index < 16 ? palette[index] : palette[0];
}

ItemMark ApptItemMark(const QString& color, bool hasNotes, bool filterActive) {
    const QString c = color.toLower();
    ItemMark mark;
    mark.notes = hasNotes;
    if (c == "phone") {
        // Swatch and letter keep their defaults, 15 and 0, the same values as priority T below, so
        // both kinds share one cached picture.
        mark.telephone = true;
    } else if (c == "red") {
        // The braces fill telephone, swatch, letter and notes in that order. The whole mark is
        // replaced, so hasNotes has to be given again.
        mark = {false, 12, 15, hasNotes};
    } else if (c == "green") {
        mark = {false, 10, 0, hasNotes};
    } else if (c == "blue") {
        mark = {false, 9, 15, hasNotes};
    } else if (c == "grey") {
        mark = {false, 8, 15, hasNotes};
    } else if (c == "black") {
        mark = {false, 0, 15, hasNotes};
    } else {
        mark = {false, filterActive ? 11 : 15, 0, hasNotes};
    }
    return mark;
}

ItemMark TodoItemMark(const QString& priority, bool hasNotes) {
    // An empty priority becomes the null character and ends in the default case.
    const QChar p = priority.isEmpty() ? QChar() : priority.at(0).toUpper();
    // A, B, C, P, X and T give the same marks as their colours in kPriorityColors do in
    // ApptItemMark, so change these together.
    switch (p.unicode()) {
        case 'A':
            return {false, 12, 15, hasNotes};
        case 'B':
            return {false, 10, 0, hasNotes};
        case 'C':
            return {false, 9, 15, hasNotes};
        case 'D':
            return {false, 1, 15, hasNotes};
        case 'E':
            return {false, 2, 15, hasNotes};
        case 'F':
            return {false, 3, 15, hasNotes};
        case 'G':
            return {false, 4, 15, hasNotes};
        case 'H':
            return {false, 5, 15, hasNotes};
        case 'I':
            return {false, 6, 15, hasNotes};
        case 'J':
            return {false, 14, 0, hasNotes};
        case 'P':
            return {false, 8, 15, hasNotes};
        case 'T':
            return {true, 15, 0, hasNotes};
        case 'X':
            return {false, 0, 15, hasNotes};
        default:
            return {false, 13, 15, hasNotes};
    }
}

namespace {

constexpr int kMarkSize = 16;

// A handset in the given rectangle.
void DrawTelephone(QPainter& painter, const QRectF& r) {
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(40, 40, 40));
    QPainterPath handset;
    const qreal w = r.width(), h = r.height();
    handset.moveTo(r.left() + 0.1 * w, r.top() + 0.45 * h);
    // The curve arches over the top from left to right; the lines after it cut the notch between
    // earpiece and mouthpiece.
    handset.cubicTo(r.left() + 0.1 * w, r.top() + 0.1 * h, r.left() + 0.9 * w, r.top() + 0.1 * h,
                    r.left() + 0.9 * w, r.top() + 0.45 * h);
    handset.lineTo(r.left() + 0.68 * w, r.top() + 0.5 * h);
    handset.lineTo(r.left() + 0.62 * w, r.top() + 0.35 * h);
    handset.lineTo(r.left() + 0.38 * w, r.top() + 0.35 * h);
    handset.lineTo(r.left() + 0.32 * w, r.top() + 0.5 * h);
    handset.closeSubpath();
    painter.drawPath(handset);
    painter.drawRect(QRectF(r.left() + 0.25 * w, r.top() + 0.55 * h, 0.5 * w, 0.35 * h));
}

QPixmap DrawMark(const ItemMark& mark) {
    const int width = mark.telephone && mark.notes ? 2 * kMarkSize : kMarkSize;
    QPixmap pixmap(width, kMarkSize);
    // A new QPixmap has undefined pixels, and it cannot be filled once a painter is active on it,
    // so this comes first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (mark.telephone) {
        DrawTelephone(painter, QRectF(1, 1, kMarkSize - 2, kMarkSize - 2));
        if (mark.notes)
            DrawTelephone(painter, QRectF(kMarkSize + 1, 1, kMarkSize - 2, kMarkSize - 2));
        return pixmap;
    }
    const QRect swatch(1, 1, kMarkSize - 2, kMarkSize - 2);
    painter.setPen(QPen(PaletteColor(8), 1));
    painter.setBrush(PaletteColor(mark.swatch));
    painter.drawRect(swatch);
    if (mark.notes) {
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(11);
        painter.setFont(font);
        // Text takes the pen's colour, and until here the pen is the grey of the swatch's frame.
        painter.setPen(PaletteColor(mark.letter));
        painter.drawText(swatch, Qt::AlignCenter, QStringLiteral("n"));
    }
    return pixmap;
}

}  // namespace

QIcon ItemMarkIcon(const ItemMark& mark) {
    static QHash<int, QIcon> cache;
    // Packs the mark into ten bits: telephone in bit 0, notes in bit 1, swatch in bits 2 to 5,
    // letter in bits 6 to 9. Red with notes (swatch 12, letter 15) gives 2 + 48 + 960 = 1010.
    // Palette indexes must stay within 0 to 15, or different marks would share a key.
    const int id = (mark.telephone ? 1 : 0) | (mark.notes ? 2 : 0) | (mark.swatch & 15) << 2 |
                   (mark.letter & 15) << 6;
    auto it = cache.find(id);
    if (it == cache.end()) it = cache.insert(id, QIcon(DrawMark(mark)));
    return *it;
}

int DayTitlePalette(const QString& color) {
    const QString c = color.toLower();
    if (c == "blue") return 9;
    // Dark green here, while the month grid uses light green (10); the other names agree in both
    // functions. Red, empty and unknown names fall through to 12.
    if (c == "green") return 2;
    if (c == "grey") return 8;
    if (c == "black") return 0;
    return 12;
}

int MonthDayTitlePalette(const QString& color) {
    const QString c = color.toLower();
    if (c == "blue") return 9;
    if (c == "green") return 10;
    if (c == "grey") return 8;
    if (c == "black") return 0;
    return 12;
}

namespace {
// Read in both directions, so each priority and each colour may appear only once. Priorities must
// be upper case and colours lower case, as the lookups convert their input that way.
const struct {
    const char* priority;
    const char* color;
} kPriorityColors[] = {{"A", "red"},  {"B", "green"}, {"C", "blue"},
                       {"P", "grey"}, {"X", "black"}, {"T", "phone"}};
}  // namespace

QString ColorOfPriority(const QString& priority) {
    // Only the first letter counts. An empty priority matches no row, nor do letters such as D, so
    // both give an empty colour.
    const QString p = priority.left(1).toUpper();
    for (const auto& pc : kPriorityColors)
        if (p == pc.priority) return pc.color;
    return {};
}

QString PriorityOfColor(const QString& color) {
    const QString c = color.toLower();
    for (const auto& pc : kPriorityColors)
        if (c == pc.color) return pc.priority;
    return {};
}

}  // namespace oravel
