/*
 * Resolves resource file names against a root that defaults to the compiled-in ":/res" and loads
 * pictures from it; PictureSlot caches the first picture found and looks again while none is.
 */
#include "platform/resources.h"
#include <QFile>
#include <QImage>

namespace platform {

namespace {
QString root;
} // namespace

QString resourceRoot()
{
    return root.isEmpty() ? QStringLiteral(":/res") : root;
}

void setResourceRoot(const QString& folder) { root = folder; }

QString resourcePath(const QString& fileName)
{
    return resourceRoot() + QLatin1Char('/') + fileName;
}

std::unique_ptr<Picture> findPicture(const QStringList& fileNames)
{
    for (const QString& name : fileNames) {
        QImage image;
        // Whatever the file's format, the picture is converted to premultiplied ARGB32; a name
        // that exists but fails to load falls through to the next name.
        if (QFile::exists(resourcePath(name)) && image.load(resourcePath(name)))
            return std::make_unique<Picture>(name, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return nullptr;
}

Picture* PictureSlot::get()
{
    if (!pic_)
        pic_ = findPicture(QStringList{QString::fromLatin1(file_)});
    return pic_.get();
}

void PictureSlot::forget() { pic_.reset(); }

} // namespace platform
