/*
 * Computes the bytes by which keys are stored and compared, with a short path for ASCII and a walk
 * by code point for the rest.
 */
#include "platform/isam/keys.h"

#include <QChar>

namespace oravel::isam {

// "ς" folds to "σ", whose capital "Σ" folds back to it, so all three are keyed as "Σ".
char32_t FoldKeyChar(char32_t c) {
    const char32_t folded = QChar::toCaseFolded(c);
    const char32_t upper = QChar::toUpper(folded);
    return QChar::toCaseFolded(upper) == folded ? upper : folded;
}

QByteArray FoldKey(const QString& key, KeyFolding folding) {
    const qsizetype n = key.size();
    const char16_t* in = reinterpret_cast<const char16_t*>(key.constData());
    char16_t any = 0;
    // The OR of all units stays below 0x80 only if each unit does; an empty key passes too and
    // gives empty bytes.
    for (qsizetype i = 0; i < n; ++i) any |= in[i];
    if (any < 0x80) {
        // Plain ASCII, by far the most keys: upper case only changes a-z.
        QByteArray out(n, Qt::Uninitialized);
        for (qsizetype i = 0; i < n; ++i) {
            const char ch = char(in[i]);
            out[i] = ch >= 'a' && ch <= 'z' ? char(ch - 32) : ch;
        }
        return out;
    }
    if (folding == KeyFolding::Full) return key.toUpper().toUtf8();
    QString folded;
    folded.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = key[i];
        char32_t c = ch.unicode();
        // The extra step of i consumes the low half, so a pair is folded as one character.
        if (ch.isHighSurrogate() && i + 1 < n && key[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(ch, key[++i]);
        else if (ch.isSurrogate()) {
            folded += ch;  // a lone half of a pair stays as it is
            continue;
        }
        folded += QChar::fromUcs4(FoldKeyChar(c));
    }
    return folded.toUtf8();
}

}  // namespace oravel::isam
