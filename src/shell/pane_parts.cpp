#include "shell/pane_parts.h"

#include <QDragMoveEvent>
#include <QLabel>
#include <QPushButton>

namespace oravel {

QLabel* MakePaneCaption(const QString& objectName, QWidget* parent, const QString& text) {
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(objectName);
    caption->setFrameShape(QFrame::Panel);
    caption->setFrameShadow(QFrame::Raised);
    caption->setAlignment(Qt::AlignCenter);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

QPushButton* MakePaneButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

void AnswerDrag(QDragMoveEvent* event, bool accepted) {
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

}  // namespace oravel
