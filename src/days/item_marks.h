#pragma once
// The small pictures in front of list lines (appointments, to-do items) and the 16-colour
// palette the lists and the month grid are drawn in.

#include <QColor>
#include <QIcon>
#include <QString>

namespace oravel {

// The classic 16-colour palette: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown,
// 7 light grey, 8 grey, 9 light blue, 10 light green, 11 light cyan, 12 light red,
// 13 light magenta, 14 yellow, 15 white. Other indexes give black.
QColor PaletteColor(int index);

// What a line's picture shows: a colour swatch with a centred "n" in a contrasting colour when
// the item has notes, or a telephone (two when the item has notes).
struct ItemMark {
    bool telephone = false;
    int swatch = 15;  // palette index of the swatch
    int letter = 0;   // palette index of the "n"
    bool notes = false;
    bool operator==(const ItemMark&) const = default;
};

// An appointment's mark by its colour name ("phone" is the telephone); an unknown colour is
// white, or light cyan while an appointment filter is in force.
ItemMark ApptItemMark(const QString& color, bool hasNotes, bool filterActive);
// A to-do item's mark by the first letter of its priority, upper-cased.
ItemMark TodoItemMark(const QString& priority, bool hasNotes);
// The picture of a mark, drawn once per distinct mark and kept.
QIcon ItemMarkIcon(const ItemMark& mark);

// Palette index of a day title's text above the appointment list.
int DayTitlePalette(const QString& color);
// Palette index of a day in the month grid whose first record is a day title of this colour.
int MonthDayTitlePalette(const QString& color);
// Palette index of a day in the month grid that has appointments only.
inline constexpr int kMonthDayApptPalette = 12;

// Colour name of a to-do priority and priority of a colour name, used when an item changes
// kind (A red, B green, C blue, P grey, X black, T phone); empty when there is none.
QString ColorOfPriority(const QString& priority);
QString PriorityOfColor(const QString& color);

}  // namespace oravel
