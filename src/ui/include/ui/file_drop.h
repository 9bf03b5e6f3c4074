#pragma once

#include <QStringList>

class QAbstractScrollArea;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace sorvel::ui {

/// The local paths of a drop from a file manager, in their order.
QStringList DroppedPaths(const QMimeData* mime);

/// Accepts a drag that carries local files and refuses any other; for drag enter and move alike.
void AcceptFileDrag(QDragMoveEvent* event);

/// The local paths of a drop; the drop is accepted when it carries any, else refused.
QStringList TakeFileDrop(QDropEvent* event);

/// Lets a list take drops; they arrive on its viewport.
void EnableFileDrops(QAbstractScrollArea* list, bool enabled);

}  // namespace sorvel::ui
