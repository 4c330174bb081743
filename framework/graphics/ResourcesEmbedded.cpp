// The embedded table of the resource lookup: the whole lookup where the system keeps no resources in
// a module, and what a program registers at run time on Windows.
#include "framework/graphics/Resources.h"

#include <mutex>
#include <vector>

namespace iplug::igraphics {

namespace {
struct Entry {
    std::string type, name;
    ResourceData data;
};

std::mutex& TableMutex() {
    static std::mutex m;
    return m;
}

std::vector<Entry>& Table() {
    static std::vector<Entry> t;
    return t;
}
}  // namespace

void RegisterEmbeddedResource(const char* type, const char* name, const void* data, size_t size) {
    if (!type || !name) return;
    Entry e{ResourceNameForFileName(type), ResourceNameForFileName(name),
            ResourceData{static_cast<const uint8_t*>(data), size}};
    std::lock_guard<std::mutex> lock(TableMutex());
    for (auto& existing : Table()) {
        if (existing.type == e.type && existing.name == e.name) {
            existing = e;
            return;
        }
    }
    Table().push_back(std::move(e));
}

ResourceData FindEmbeddedResource(const char* fileName) {
    if (!fileName || !*fileName) return {};
    const std::string type = ResourceTypeForFileName(fileName);
    const std::string name = ResourceNameForFileName(fileName);
    if (type.empty()) return {};
    std::lock_guard<std::mutex> lock(TableMutex());
    for (const auto& e : Table())
        if (e.type == type && e.name == name) return e.data;
    return {};
}

#if !defined(_WIN32)
ResourceData FindResourceByFileName(const char* fileName) {
    return FindEmbeddedResource(fileName);
}
#endif

}  // namespace iplug::igraphics
