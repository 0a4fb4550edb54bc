#pragma once
// How keys compare: two keys are one key exactly when they differ only in letter case,
// character for character, as Unicode's simple case folding matches them ("Strauß" and
// "STRAUß", "σοφός" and "ΣΟΦΌΣ"). A key is stored and ordered by its folded form: the UTF-8
// bytes of its characters, each folded one for one and then put in upper case where that
// maps back, so plain ASCII keys order as their upper case. Full upper-casing changes lengths
// ("ß" becomes "SS") and would make "Strauß" and "Strauss" one key.

#include <QByteArray>
#include <QString>

namespace oravel::isam {

// How a file set folds its keys. Sets written before the simple mapping fold with the full
// one (QString::toUpper); they are re-keyed when first opened for writing.
enum class KeyFolding { Full, Simple };

// The folded form of one character: its simple case folding, in upper case where the upper
// case folds back to it ("ı" and "İ" keep keys of their own, "ẞ" is keyed as "ß").
char32_t FoldKeyChar(char32_t c);

// The folded form of a key, as the bytes stored and compared.
QByteArray FoldKey(const QString& key, KeyFolding folding = KeyFolding::Simple);

}  // namespace oravel::isam
