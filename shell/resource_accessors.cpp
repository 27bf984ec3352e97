/*
 * Expands the lists of resource_list.h into one function per picture and per sound. Each function
 * owns a function-local slot, made on its first call, whose file is the resource's name plus
 * ".png" or ".wav", so crot reads "crot.png". allPictures and allSounds expand the same lists
 * again into pairs of name and function pointer. Each vector is built once and returned by
 * reference, so a check can walk every resource.
 */
#include "shell/resource_accessors.h"
#include "platform/resources.h"
#include "sound/wav.h"

namespace res {

// The slots are never destroyed: a process that ends from inside the event
// loop (foreignexit.h) must not free a sound the sound thread still plays.
#define VELVANE_DEFINE_PICTURE(name, kind)                                  \
    PictureRef name()                                                       \
    {                                                                       \
        static platform::PictureSlot& slot = *new platform::PictureSlot(#name ".png"); \
        return slot.get();                                                  \
    }
// The kind argument of each picture entry is not used here; only the name becomes both the
// function and its file name.
VELVANE_PICTURES(VELVANE_DEFINE_PICTURE)
#undef VELVANE_DEFINE_PICTURE

#define VELVANE_DEFINE_SOUND(name)                                            \
    SoundRef name()                                                           \
    {                                                                         \
        static sound::SoundSlot& slot = *new sound::SoundSlot(#name ".wav"); \
        return slot.get();                                                    \
    }
VELVANE_SOUNDS(VELVANE_DEFINE_SOUND)
#undef VELVANE_DEFINE_SOUND

const std::vector<PictureAccessor>& allPictures()
{
#define VELVANE_PICTURE_ACCESSOR(name, kind) PictureAccessor{#name, &name},
    static const std::vector<PictureAccessor> all = {VELVANE_PICTURES(VELVANE_PICTURE_ACCESSOR)};
#undef VELVANE_PICTURE_ACCESSOR
    return all;
}

const std::vector<SoundAccessor>& allSounds()
{
#define VELVANE_SOUND_ACCESSOR(name) SoundAccessor{#name, &name},
    static const std::vector<SoundAccessor> all = {VELVANE_SOUNDS(VELVANE_SOUND_ACCESSOR)};
#undef VELVANE_SOUND_ACCESSOR
    return all;
}

} // namespace res
