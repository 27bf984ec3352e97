#pragma once
// Pictures (".png") and sounds (".wav", decoded in sound/wav.h) looked up by
// file name. The program's own are compiled in as Qt resources under ":/res";
// tests can point the lookup at a folder.
#include "platform/picture.h"
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// ":/res" unless a test set another folder; an empty text restores it.
QString resourceRoot();
void setResourceRoot(const QString& folder);
// Where a resource of this file name is looked for.
QString resourcePath(const QString& fileName);

// The first of the names that exists, loaded; nullptr when none does.
std::unique_ptr<Picture> findPicture(const QStringList& fileNames);

// A picture accessor's slot: a picture found once is kept; a missing picture
// is looked up again on the next call.
class PictureSlot {
public:
    explicit PictureSlot(const char* fileName) : file_(fileName) {}
    Picture* get();
    void forget(); // tests only: back to the start-of-run state

private:
    const char* file_;
    std::unique_ptr<Picture> pic_;
};

} // namespace platform
