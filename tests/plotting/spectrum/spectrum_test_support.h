#pragma once
// Drawing a view into an image as the screen would, and the demo frame shared by the tests.

#include "tests/support-qt/fixtures/demo_frame_fixture.h"

#include "plotting/frame/kav_view.h"

#include <QImage>
#include <QPainter>

inline QImage DrawView(CKavView& view, int width = 600, int height = 400)
{
    view.resize(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    view.DrawContents(painter);
    return image;
}
