#pragma once

// What the preloaded real-time checker (RealtimeChecker.cpp) offers the host it is loaded into. A
// host finds these functions with dlsym, so that it also runs without the checker.
extern "C"
{
    enum VelorinaRealtimeKind
    {
        velorinaRealtimeMalloc,          // malloc, calloc, realloc and the aligned allocations
        velorinaRealtimeFree,            // free
        velorinaRealtimeNew,             // operator new in every form
        velorinaRealtimeDelete,          // operator delete in every form
        velorinaRealtimeLockWaited,      // a mutex or read-write lock that was held by another thread
        velorinaRealtimeLockTaken,       // a mutex that was free: taken at once, counted apart
        velorinaRealtimeConditionWait,   // pthread_cond_wait and its timed forms
        velorinaRealtimeSemaphoreWait,   // sem_wait and its timed forms
        velorinaRealtimeSleep,           // nanosleep, usleep, sleep, sched_yield
        velorinaRealtimeSystemCall,      // read, write, open, close, poll, select and their kin
        velorinaRealtimeNumKinds
    };

    enum
    {
        velorinaRealtimeMaximumFrames = 32
    };

    // One distinct place (a call stack) at which the marked threads did one kind of thing.
    struct VelorinaRealtimeRecord
    {
        VelorinaRealtimeKind kind;
        unsigned long count;
        double longestWaitSeconds;
        int depth;
        void* frames[velorinaRealtimeMaximumFrames];
    };

    // Marks the calling thread from enter to leave (a process call); they nest.
    void velorina_realtime_enter();
    void velorina_realtime_leave();

    // Read once the marked threads have stopped.
    int velorina_realtime_num_records();
    int velorina_realtime_record (int index, VelorinaRealtimeRecord* result);
    unsigned long velorina_realtime_total (VelorinaRealtimeKind kind);
    // Events beyond the records' room: counted in the totals, without a stack of their own.
    unsigned long velorina_realtime_dropped();
}
