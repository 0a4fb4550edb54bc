/*
 * Turns a dragged item into bytes and back, both directions using one field order.
 */
#include "store/main_state.h"

#include <QDataStream>
#include <QIODevice>

namespace oravel {

QByteArray DragItem::Encode() const {
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << tag << text << preferredNumber;
    return data;
}

DragItem DragItem::Decode(const QByteArray& data) {
    DragItem item;
    QDataStream in(data);
    in >> item.tag >> item.text >> item.preferredNumber;
    // Data cut short yields an empty item, not a half-filled one.
    if (in.status() != QDataStream::Ok) return {};
    return item;
}

}  // namespace oravel
