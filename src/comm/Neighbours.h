// Connects the serial line's host to the subsystems that received data is
// handed to and that binary sends read from: the binary memories of the
// files subsystem and the media player. They are looked up on the machine
// at each use, so the order in which the window or the runner registers
// them does not matter. Header-only: whoever builds the objects links the
// files and media libraries anyway.
#pragma once
#include <string>

#include "comm/CommHost.h"
#include "engine/Machine.h"
#include "engine/NumText.h"
#include "files/Files.h"
#include "media/Media.h"

namespace miqor {

inline void connectCommNeighbours(CommHost& host, Machine& m) {
    host.getBinary = [&m](int n, std::string& bytes, std::u16string& name) {
        Files* f = m.subs.find<Files>();
        if (!f || n < 0 || n >= static_cast<int>(f->bin.size())) return false;
        const BinarySlot& s = f->bin[static_cast<size_t>(n)];
        if (!s.set) return false;
        bytes = s.data;
        name = s.name;
        return true;
    };
    host.viewBinary = [&m](int n, std::u16string& name) -> const std::string* {
        Files* f = m.subs.find<Files>();
        if (!f || n < 0 || n >= static_cast<int>(f->bin.size())) return nullptr;
        const BinarySlot& s = f->bin[static_cast<size_t>(n)];
        if (!s.set) return nullptr;
        name = s.name;
        return &s.data;
    };
    host.putBinary = [&m](int n, const std::string& bytes, const std::u16string& name) {
        Files* f = m.subs.find<Files>();
        if (!f || n < 0 || n >= static_cast<int>(f->bin.size())) return false;
        BinarySlot& s = f->bin[static_cast<size_t>(n)];
        s.data = bytes;
        s.size = static_cast<double>(bytes.size());
        s.set = !bytes.empty();
        s.name = name;
        f->used = true;
        return true;
    };
    host.onMedia = [&m](const std::string& path) {
        Media* md = m.subs.find<Media>();
        if (md && md->choose(u16(path))) md->MCIStrt();
    };
    // A received picture goes where the files subsystem shows pictures.
    host.onPicture = [&m](const std::string& path) {
        Files* f = m.subs.find<Files>();
        if (f && f->showPicture) f->showPicture(u16(path));
    };
}

}  // namespace miqor
