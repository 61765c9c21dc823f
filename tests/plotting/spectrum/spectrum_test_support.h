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

#include <filesystem>
#include <string>

// Saves a screenshot under the build's artifacts folder; false when it cannot be written.
inline bool SaveArtifact(const QImage& image, const std::string& name)
{
    const std::string dir = SORVANE_ARTIFACTS_DIR;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return image.save(QString::fromStdString(dir + "/" + name));
}
