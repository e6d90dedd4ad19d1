// A real-time checker, preloaded into a host of our own (LD_PRELOAD): on a thread that the host
// marks around each process call, it counts what a real-time thread must not do — allocate or free
// memory, wait for a mutex, a condition or a semaphore, sleep, or make a blocking system call — and
// keeps a backtrace of each distinct place that did it. Mutex locks taken without waiting are
// counted apart: every plug-in wrapper takes its callback lock around a block.
//
// The hooks run inside malloc and friends, so on the counting path they allocate nothing and take
// no lock but a spin flag; the host reads the records once its audio thread has stopped, through
// the functions at the end (RealtimeCheck.h).
#include "RealtimeCheck.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/select.h>
#include <sys/uio.h>
#include <unistd.h>

extern "C"
{
    // glibc's own allocator, under the names that no preloaded library replaces.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);
}

namespace
{
    constexpr int maximumRecords = 256;
    constexpr int framesSkipped = 2;   // the hook and the recording function

    struct Record
    {
        VelorinaRealtimeKind kind;
        std::uint64_t hash;
        unsigned long count;
        double longestWaitSeconds;
        int depth;
        void* frames[velorinaRealtimeMaximumFrames];
    };

    Record records[maximumRecords];
    int numRecords = 0;
    unsigned long droppedEvents = 0;
    unsigned long totals[velorinaRealtimeNumKinds] {};
    std::atomic_flag recordsBusy = ATOMIC_FLAG_INIT;

    // Whether this thread is inside a marked process call, and whether it is inside a hook already
    // (the recording itself may call what the hooks count).
    __attribute__ ((tls_model ("initial-exec"))) thread_local int markedDepth = 0;
    __attribute__ ((tls_model ("initial-exec"))) thread_local bool insideHook = false;

    struct HookScope
    {
        bool counting;

        HookScope() noexcept
            : counting (markedDepth > 0 && ! insideHook)
        {
            if (counting)
                insideHook = true;
        }

        ~HookScope()
        {
            if (counting)
                insideHook = false;
        }
    };

    std::uint64_t hashOf (void* const* frames, int depth) noexcept
    {
        std::uint64_t hash = 1469598103934665603ull;

        for (int i = 0; i < depth; ++i)
            hash = (hash ^ reinterpret_cast<std::uintptr_t> (frames[i])) * 1099511628211ull;

        return hash;
    }

    void record (VelorinaRealtimeKind kind, double waitSeconds = 0.0) noexcept
    {
        void* frames[velorinaRealtimeMaximumFrames + framesSkipped];
        const auto captured = backtrace (frames, velorinaRealtimeMaximumFrames + framesSkipped);
        const auto depth = captured > framesSkipped ? captured - framesSkipped : 0;
        const auto hash = hashOf (frames + framesSkipped, depth) ^ static_cast<std::uint64_t> (kind);

        while (recordsBusy.test_and_set (std::memory_order_acquire))
        {
        }

        ++totals[kind];
        Record* found = nullptr;

        for (int i = 0; i < numRecords && found == nullptr; ++i)
            if (records[i].hash == hash && records[i].kind == kind)
                found = &records[i];

        if (found == nullptr && numRecords < maximumRecords)
        {
            found = &records[numRecords++];
            found->kind = kind;
            found->hash = hash;
            found->count = 0;
            found->longestWaitSeconds = 0.0;
            found->depth = depth;
            std::memcpy (found->frames, frames + framesSkipped, sizeof (void*) * static_cast<size_t> (depth));
        }

        if (found != nullptr)
        {
            ++found->count;
            found->longestWaitSeconds = waitSeconds > found->longestWaitSeconds ? waitSeconds : found->longestWaitSeconds;
        }
        else
        {
            ++droppedEvents;
        }

        recordsBusy.clear (std::memory_order_release);
    }

    void countIfMarked (VelorinaRealtimeKind kind) noexcept
    {
        const HookScope scope;

        if (scope.counting)
            record (kind);
    }

    double secondsNow() noexcept
    {
        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now);
        return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
    }

    // Every function hooked below but the allocator's: what it is called, its type and its kind.
    // clang-format off
#define VELORINA_HOOKED_WAITS(X) \
    X (pthread_rwlock_rdlock, int, (pthread_rwlock_t* l), (l), velorinaRealtimeLockWaited) \
    X (pthread_rwlock_wrlock, int, (pthread_rwlock_t* l), (l), velorinaRealtimeLockWaited) \
    X (pthread_cond_wait, int, (pthread_cond_t* c, pthread_mutex_t* m), (c, m), velorinaRealtimeConditionWait) \
    X (pthread_cond_timedwait, int, (pthread_cond_t* c, pthread_mutex_t* m, const timespec* t), (c, m, t), velorinaRealtimeConditionWait) \
    X (pthread_cond_clockwait, int, (pthread_cond_t* c, pthread_mutex_t* m, clockid_t k, const timespec* t), (c, m, k, t), velorinaRealtimeConditionWait) \
    X (sem_wait, int, (sem_t* s), (s), velorinaRealtimeSemaphoreWait) \
    X (sem_timedwait, int, (sem_t* s, const timespec* t), (s, t), velorinaRealtimeSemaphoreWait) \
    X (sem_clockwait, int, (sem_t* s, clockid_t k, const timespec* t), (s, k, t), velorinaRealtimeSemaphoreWait) \
    X (nanosleep, int, (const timespec* r, timespec* rem), (r, rem), velorinaRealtimeSleep) \
    X (clock_nanosleep, int, (clockid_t k, int f, const timespec* r, timespec* rem), (k, f, r, rem), velorinaRealtimeSleep) \
    X (usleep, int, (useconds_t u), (u), velorinaRealtimeSleep) \
    X (sleep, unsigned int, (unsigned int u), (u), velorinaRealtimeSleep) \
    X (sched_yield, int, (), (), velorinaRealtimeSleep) \
    X (read, ssize_t, (int d, void* b, size_t n), (d, b, n), velorinaRealtimeSystemCall) \
    X (write, ssize_t, (int d, const void* b, size_t n), (d, b, n), velorinaRealtimeSystemCall) \
    X (pread, ssize_t, (int d, void* b, size_t n, off_t o), (d, b, n, o), velorinaRealtimeSystemCall) \
    X (pwrite, ssize_t, (int d, const void* b, size_t n, off_t o), (d, b, n, o), velorinaRealtimeSystemCall) \
    X (readv, ssize_t, (int d, const iovec* v, int n), (d, v, n), velorinaRealtimeSystemCall) \
    X (writev, ssize_t, (int d, const iovec* v, int n), (d, v, n), velorinaRealtimeSystemCall) \
    X (close, int, (int d), (d), velorinaRealtimeSystemCall) \
    X (fsync, int, (int d), (d), velorinaRealtimeSystemCall) \
    X (poll, int, (pollfd* f, nfds_t n, int t), (f, n, t), velorinaRealtimeSystemCall) \
    X (select, int, (int n, fd_set* r, fd_set* w, fd_set* e, timeval* t), (n, r, w, e, t), velorinaRealtimeSystemCall) \
    X (open, int, (const char* p, int f, mode_t m), (p, f, m), velorinaRealtimeSystemCall) \
    X (open64, int, (const char* p, int f, mode_t m), (p, f, m), velorinaRealtimeSystemCall) \
    X (openat, int, (int d, const char* p, int f, mode_t m), (d, p, f, m), velorinaRealtimeSystemCall)
    // clang-format on

    // The next definitions of the hooked functions, looked up when the library is loaded: looked
    // up later, on the audio thread, dlsym would allocate there.
    struct RealFunctions
    {
        decltype (&::pthread_mutex_lock) pthread_mutex_lock;
        decltype (&::pthread_mutex_trylock) pthread_mutex_trylock;
#define VELORINA_DECLARE_REAL(name, result, parameters, arguments, kind) result (*name) parameters;
        VELORINA_HOOKED_WAITS (VELORINA_DECLARE_REAL)
    };

    RealFunctions real {};

    template <typename Function>
    void lookUp (Function& function, const char* name) noexcept
    {
        if (function == nullptr)
            function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
    }

    void lookUpRealFunctions() noexcept
    {
        lookUp (real.pthread_mutex_lock, "pthread_mutex_lock");
        lookUp (real.pthread_mutex_trylock, "pthread_mutex_trylock");
#define VELORINA_LOOK_UP_REAL(name, result, parameters, arguments, kind) lookUp (real.name, #name);
        VELORINA_HOOKED_WAITS (VELORINA_LOOK_UP_REAL)
    }

    // Also loads the unwinder now: the first backtrace would do it on the audio thread, allocating.
    __attribute__ ((constructor)) void prepareHooks()
    {
        lookUpRealFunctions();
        void* frames[4];
        backtrace (frames, 4);
    }

    void* allocateAligned (size_t alignment, size_t size) noexcept
    {
        return __libc_memalign (alignment, size);
    }
}

//==============================================================================
// Memory.
extern "C" void* malloc (size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    return __libc_realloc (pointer, size);
}

extern "C" void free (void* pointer)
{
    if (pointer != nullptr)
        countIfMarked (velorinaRealtimeFree);

    __libc_free (pointer);
}

extern "C" void* memalign (size_t alignment, size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    return allocateAligned (alignment, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    return allocateAligned (alignment, size);
}

extern "C" int posix_memalign (void** result, size_t alignment, size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    *result = allocateAligned (alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

extern "C" void* valloc (size_t size)
{
    countIfMarked (velorinaRealtimeMalloc);
    return allocateAligned (static_cast<size_t> (sysconf (_SC_PAGESIZE)), size);
}

namespace
{
    void* newObject (size_t size, size_t alignment = 0)
    {
        countIfMarked (velorinaRealtimeNew);
        auto* memory = alignment > alignof (std::max_align_t) ? allocateAligned (alignment, size == 0 ? 1 : size)
                                                              : __libc_malloc (size == 0 ? 1 : size);

        if (memory == nullptr)
            throw std::bad_alloc();

        return memory;
    }

    void deleteObject (void* pointer) noexcept
    {
        if (pointer != nullptr)
            countIfMarked (velorinaRealtimeDelete);

        __libc_free (pointer);
    }
}

// clang-format off
void* operator new (size_t size)                                                     { return newObject (size); }
void* operator new[] (size_t size)                                                   { return newObject (size); }
void* operator new (size_t size, std::align_val_t a)                                 { return newObject (size, static_cast<size_t> (a)); }
void* operator new[] (size_t size, std::align_val_t a)                               { return newObject (size, static_cast<size_t> (a)); }
void* operator new (size_t size, const std::nothrow_t&) noexcept                     { try { return newObject (size); } catch (...) { return nullptr; } }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept                   { try { return newObject (size); } catch (...) { return nullptr; } }
void* operator new (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { try { return newObject (size, static_cast<size_t> (a)); } catch (...) { return nullptr; } }
void* operator new[] (size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { try { return newObject (size, static_cast<size_t> (a)); } catch (...) { return nullptr; } }
void operator delete (void* p) noexcept                                              { deleteObject (p); }
void operator delete[] (void* p) noexcept                                            { deleteObject (p); }
void operator delete (void* p, size_t) noexcept                                      { deleteObject (p); }
void operator delete[] (void* p, size_t) noexcept                                    { deleteObject (p); }
void operator delete (void* p, std::align_val_t) noexcept                            { deleteObject (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                          { deleteObject (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept                    { deleteObject (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept                  { deleteObject (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                       { deleteObject (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept                     { deleteObject (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept     { deleteObject (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { deleteObject (p); }
// clang-format on

//==============================================================================
// Locks and waits: a lock that is free is taken at once and counted apart; one that is not is
// waited for, timed and counted as a wait.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    lookUpRealFunctions();
    const HookScope scope;

    if (! scope.counting)
        return real.pthread_mutex_lock (mutex);

    if (real.pthread_mutex_trylock (mutex) == 0)
    {
        record (velorinaRealtimeLockTaken);
        return 0;
    }

    const auto start = secondsNow();
    const auto result = real.pthread_mutex_lock (mutex);
    record (velorinaRealtimeLockWaited, secondsNow() - start);
    return result;
}

// Each of the others is timed and counted whole. open and openat take their mode only with O_CREAT
// (or O_TMPFILE); it is passed on either way.
#define VELORINA_DEFINE_HOOK(name, result, parameters, arguments, kind) \
    extern "C" result name parameters                                   \
    {                                                                   \
        lookUpRealFunctions();                                          \
        const HookScope scope;                                          \
                                                                        \
        if (! scope.counting)                                           \
            return real.name arguments;                                 \
                                                                        \
        const auto start = secondsNow();                                \
        const auto answer = real.name arguments;                        \
        record (kind, secondsNow() - start);                            \
        return answer;                                                  \
    }

VELORINA_HOOKED_WAITS (VELORINA_DEFINE_HOOK)

//==============================================================================
extern "C" void velorina_realtime_enter()
{
    ++markedDepth;
}

extern "C" void velorina_realtime_leave()
{
    --markedDepth;
}

extern "C" int velorina_realtime_num_records()
{
    return numRecords;
}

extern "C" int velorina_realtime_record (int index, VelorinaRealtimeRecord* result)
{
    if (index < 0 || index >= numRecords)
        return 0;

    const auto& found = records[index];
    result->kind = found.kind;
    result->count = found.count;
    result->longestWaitSeconds = found.longestWaitSeconds;
    result->depth = found.depth;
    std::memcpy (result->frames, found.frames, sizeof (void*) * static_cast<size_t> (found.depth));
    return 1;
}

extern "C" unsigned long velorina_realtime_total (VelorinaRealtimeKind kind)
{
    return totals[kind];
}

extern "C" unsigned long velorina_realtime_dropped()
{
    return droppedEvents;
}
