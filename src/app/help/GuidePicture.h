#pragma once
// The panel guide's picture: the instrument face, drawn by the face's own painter from the face
// table, reduced into the middle of a white 800 x 550 field, with a leader line from each
// explained control towards its caption. Painted once per guide window. UI thread only.

#include <QImage>

#include "help/PanelGuide.h"

// The rectangle of a caption's control in the picture; empty when the face has no such control.
GuideBox GuideTargetBox(const GuideCaption& caption);

// The leader line of a caption, from inside its control to the edge of its caption box.
LeaderLine GuideLeaderOf(const GuideCaption& caption);

// The picture at the given device pixel ratio (800 x 550 logical pixels).
QImage PaintGuidePicture(qreal devicePixelRatio);
