// The audio thread must never allocate or lock, and no allocation failure may crash a host. This
// executable replaces the C allocator, the C++ allocation operators and the pthread locking calls for
// the whole process; it counts the calls a marked thread makes while a flag is up, and can make that
// thread's allocations fail. It is an executable of its own so that the replacement cannot disturb
// other tests.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>

#include "orvane_rig.h"
#ifdef ORVANE_LV2_SO
#include "lv2_rig.h"
#endif

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {

thread_local bool tCounting = false;
thread_local bool tFailing = false;
std::atomic<int> gAllocations{0};
std::atomic<int> gFrees{0};
std::atomic<int> gLocks{0};

// Counts an allocation; false when it is to fail.
bool NoteAllocation() {
    if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
    return !tFailing;
}
void NoteLock() {
    if (tCounting) gLocks.fetch_add(1, std::memory_order_relaxed);
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

using MutexFn = int (*)(pthread_mutex_t*);
using RwFn = int (*)(pthread_rwlock_t*);
// Looked up before main, so that no lookup happens on the audio thread.
MutexFn realMutexLock = Next<MutexFn>("pthread_mutex_lock");
MutexFn realMutexTrylock = Next<MutexFn>("pthread_mutex_trylock");
RwFn realRdlock = Next<RwFn>("pthread_rwlock_rdlock");
RwFn realWrlock = Next<RwFn>("pthread_rwlock_wrlock");

}  // namespace

extern "C" {

void* malloc(size_t n) {
    return NoteAllocation() ? __libc_malloc(n) : nullptr;
}
void* calloc(size_t count, size_t n) {
    return NoteAllocation() ? __libc_calloc(count, n) : nullptr;
}
void* realloc(void* p, size_t n) {
    return NoteAllocation() ? __libc_realloc(p, n) : nullptr;
}
void free(void* p) {
    if (tCounting && p) gFrees.fetch_add(1, std::memory_order_relaxed);
    __libc_free(p);
}
void* Memalign(size_t alignment, size_t n) {
    return NoteAllocation() ? __libc_memalign(alignment, n) : nullptr;
}
void* aligned_alloc(size_t alignment, size_t n) {
    return NoteAllocation() ? __libc_memalign(alignment, n) : nullptr;
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    void* p = NoteAllocation() ? __libc_memalign(alignment, n) : nullptr;
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* m) {
    NoteLock();
    return realMutexLock(m);
}
int pthread_mutex_trylock(pthread_mutex_t* m) {
    NoteLock();
    return realMutexTrylock(m);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* l) {
    NoteLock();
    return realRdlock(l);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* l) {
    NoteLock();
    return realWrlock(l);
}

}  // extern "C"

void* operator new(size_t n) {
    if (void* p = malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    return operator new(n);
}
void* operator new(size_t n, std::align_val_t a) {
    if (void* p = aligned_alloc(static_cast<size_t>(a), n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return malloc(n ? n : 1);
}
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return aligned_alloc(static_cast<size_t>(a), n ? n : 1);
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
    return aligned_alloc(static_cast<size_t>(a), n ? n : 1);
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete[](void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    free(p);
}

namespace {

using namespace orvane_test;

struct Counts {
    int allocations, frees, locks;
};

// Runs fn on the audio thread with counting on, and returns what it counted.
Counts Counted(hostkit::AudioThread& audio, const std::function<void()>& fn) {
    gAllocations = gFrees = gLocks = 0;
    audio.Run([&] {
        tCounting = true;
        fn();
        tCounting = false;
    });
    return {gAllocations.load(), gFrees.load(), gLocks.load()};
}

// The counters see what they should, or a clean result below would prove nothing.
TEST(RealtimeProbe, SeesAllocationsAndLocks) {
    hostkit::TestHost host;
    hostkit::AudioThread audio(host);
    std::mutex m;
    const Counts c = Counted(audio, [&] {
        delete new int(1);
        std::free(std::malloc(10));
        std::lock_guard lock(m);
    });
    EXPECT_EQ(c.allocations, 2);
    EXPECT_EQ(c.frees, 2);
    EXPECT_GE(c.locks, 1);
}

// ...and they see the plug-in's own calls: creating an instance allocates it under the creation lock.
TEST(RealtimeProbe, SeesThePlugInsAllocationsAndLocks) {
    hostkit::Library lib(ORVANE_CLAP_PATH);
    hostkit::TestHost host;
    hostkit::AudioThread audio(host);
    const clap_plugin_t* plugin = nullptr;
    const Counts c = Counted(
        audio, [&] { plugin = lib.Factory()->create_plugin(lib.Factory(), host.Clap(), "org.Halvendt.Orvane"); });
    ASSERT_NE(plugin, nullptr);
    plugin->destroy(plugin);
    EXPECT_GE(c.allocations, 1);
    EXPECT_GE(c.locks, 1);
}

TEST(OrvaneRealtime, ProcessNeitherAllocatesNorLocks) {
    for (auto size : {hostkit::ESampleSize::F32, hostkit::ESampleSize::F64})
        for (uint32_t channels : {1u, 2u}) {
            SCOPED_TRACE(std::to_string(channels) + (size == hostkit::ESampleSize::F32 ? " ch 32-bit" : " ch 64-bit"));
            Rig rig;
            hostkit::AudioThread audio(rig.host);
            ASSERT_TRUE(rig.inst.AudioPortsConfig()->select(rig.inst.Clap(), channels - 1));
            ASSERT_TRUE(rig.inst.Activate(48000, 1, 512));
            bool started = false;
            const Counts s = Counted(audio, [&] { started = rig.inst.StartProcessing(); });
            ASSERT_TRUE(started);
            EXPECT_EQ(s.allocations + s.frees + s.locks, 0) << "start_processing";

            hostkit::AudioIO io(channels, 512, size);
            for (uint32_t c = 0; c < channels; ++c) io.SetInput(c, Square(0.9, 48, 512, c * 7));
            hostkit::InputEvents events;
            events.GestureBegin(kThreshold, 0)
                .ParamValue(kThreshold, 0.1, 0)
                .ParamValue(kMix, 0.5, 17)
                .ParamValue(kMode, 1, 100)
                .ParamValue(kActive, 0, 200)
                .ParamValue(kActive, 1, 300)
                .ParamValue(kLevelMatch, 1, 300)
                .ParamValue(kOutput, 0.7, 300, 9)  // another event space
                .ParamValue(99, 0.5, 310)
                .Raw(CLAP_EVENT_MIDI, 320, CLAP_CORE_EVENT_SPACE_ID, sizeof(clap_event_midi_t))
                .GestureEnd(kThreshold, 400)
                .ParamValue(kRelease, 0.9, 700);  // beyond the block
            hostkit::OutputEvents out;
            const std::vector<uint8_t> state = *rig.inst.SaveState();

            for (int round = 0; round < 6; ++round) {
                const Counts c = Counted(audio, [&] {
                    rig.inst.Process(io, 512, &events, &out);
                    rig.inst.Process(io, 100);
                    rig.inst.Process(io, 0);
                    rig.inst.Process(io, 1, &events, &out);
                    rig.inst.Process(io, 512);
                });
                EXPECT_EQ(c.allocations, 0) << "round " << round;
                EXPECT_EQ(c.frees, 0) << "round " << round;
                EXPECT_EQ(c.locks, 0) << "round " << round;
                // Between blocks: a state load on the main thread (its values reach the next block
                // through the plug-in's hand-over), render mode changes, and a parameter flush on the
                // audio thread while processing is stopped, which must be as frugal as a process call.
                if (round == 1) {
                    EXPECT_TRUE(rig.inst.LoadState(state));
                }
                if (round == 2 || round == 3) {
                    const auto mode = round == 2 ? CLAP_RENDER_OFFLINE : CLAP_RENDER_REALTIME;
                    EXPECT_TRUE(rig.inst.Render()->set(rig.inst.Clap(), mode));
                }
                if (round == 4) {
                    const Counts stop = Counted(audio, [&] { rig.inst.StopProcessing(); });
                    EXPECT_EQ(stop.allocations + stop.frees + stop.locks, 0) << "stop_processing";
                    const Counts f = Counted(audio, [&] { rig.inst.Flush(events, &out); });
                    EXPECT_EQ(f.allocations + f.frees + f.locks, 0) << "flush";
                    const Counts start = Counted(audio, [&] { started = rig.inst.StartProcessing(); });
                    ASSERT_TRUE(started);
                    EXPECT_EQ(start.allocations + start.frees + start.locks, 0) << "start_processing";
                }
                if (round == 5) {
                    const Counts r = Counted(audio, [&] { rig.inst.Reset(); });
                    EXPECT_EQ(r.allocations + r.frees + r.locks, 0) << "reset";
                }
                rig.inst.RunMainThreadCallbacks();
            }
            audio.Run([&] { rig.inst.StopProcessing(); });
        }
}

#ifdef ORVANE_LV2_SO
// The LV2 library's run, with control ports moving, runs longer than its inner block and empty runs,
// and a state restored on the main thread between runs.
TEST(OrvaneLV2Realtime, RunNeitherAllocatesNorLocks) {
    orvane_test::LV2Library lib;
    orvane_test::LV2Instance lv2(lib, 48000, 10000);
    ASSERT_TRUE(lv2.Valid());
    hostkit::TestHost host;
    hostkit::AudioThread audio(host);
    lv2.SetInput(0, Square(0.9, 48, 10000));
    lv2.SetInput(1, Square(0.7, 64, 10000, 5));
    const auto state = lv2.SaveState();
    // The probe sees the library's own calls: activation sizes its buffers.
    const Counts a = Counted(audio, [&] { lv2.Activate(); });
    EXPECT_GE(a.allocations, 1);
    for (int round = 0; round < 6; ++round) {
        const Counts c = Counted(audio, [&] {
            lv2.Run(512);
            lv2.controls[kThreshold] = static_cast<float>(-30 + round);
            lv2.controls[kMode] = static_cast<float>(round % 2);
            lv2.controls[kActive] = round == 3 ? 0.0f : 1.0f;
            lv2.Run(100);
            lv2.Run(0);
            lv2.Run(10000);
        });
        EXPECT_EQ(c.allocations, 0) << "round " << round;
        EXPECT_EQ(c.frees, 0) << "round " << round;
        EXPECT_EQ(c.locks, 0) << "round " << round;
        if (round == 1) {
            EXPECT_EQ(lv2.RestoreState(state), LV2_STATE_SUCCESS);
        }
        if (round == 4) {
            lv2.Deactivate();
            lv2.Activate();
        }
    }
}
#endif

// Runs fn on this thread with every allocation failing.
template <class F>
auto Failing(F&& fn) {
    tFailing = true;
    auto result = fn();
    tFailing = false;
    return result;
}

// Each host call that may allocate answers failure when it cannot, and leaves the instance usable.
TEST(OrvaneAllocationFailure, HostCallsAnswerFailureAndLoseNothing) {
    hostkit::Library lib(ORVANE_CLAP_PATH);
    hostkit::TestHost host;
    const clap_plugin_factory_t* factory = lib.Factory();
    EXPECT_EQ(Failing([&] { return factory->create_plugin(factory, host.Clap(), "org.Halvendt.Orvane"); }), nullptr);

    Rig rig;
    const clap_plugin_t* p = rig.inst.Clap();
    EXPECT_FALSE(Failing([&] { return p->activate(p, 48000, 1, 512); })) << "activation sizes its buffers";
    ASSERT_TRUE(rig.inst.Activate(48000, 1, 512)) << "a later activation succeeds";

    // A state load that cannot buffer the chunk fails and changes no parameter.
    rig.Set(kThreshold, HostValue(kThreshold, -30));
    std::vector<uint8_t> chunk = *rig.inst.SaveState();
    const std::vector<uint8_t> saved = chunk;
    chunk[0] ^= 0x40;                                            // another threshold
    std::vector<uint8_t> older(chunk.begin(), chunk.end() - 8);  // the 88-byte layout, migrated by copy
    for (const std::vector<uint8_t>* bytes : {&chunk, &older}) {
        hostkit::IStream stream(*bytes);
        EXPECT_FALSE(Failing([&] { return rig.inst.State()->load(p, stream.Clap()); })) << bytes->size();
        EXPECT_EQ(*rig.inst.SaveState(), saved);
    }

    // An editor that cannot be made is refused; the other gui calls answer as always.
    const clap_plugin_gui_t* gui = rig.inst.Gui();
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    const clap_window_t parent{CLAP_WINDOW_API_X11, {.x11 = 1}};
    EXPECT_FALSE(Failing([&] { return gui->set_parent(p, &parent); }));
    EXPECT_FALSE(Failing([&] { return gui->show(p); }));
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(Failing([&] { return gui->get_size(p, &w, &h); }));
    EXPECT_TRUE(Failing([&] { return gui->set_size(p, 1400, 910); }));
    EXPECT_TRUE(Failing([&] { return gui->hide(p); }));
    gui->destroy(p);

    ASSERT_TRUE(rig.inst.StartProcessing());
    hostkit::AudioIO io(2, 512, hostkit::ESampleSize::F32);
    io.SetInput(0, Square(0.9, 48, 512));
    rig.inst.Process(io, 512);
}

}  // namespace
