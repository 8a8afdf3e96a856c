// Releases that managed finalizers ask for: the finalizer thread only queues them, and the main
// thread runs them where the engine's objects may be touched (once per frame, and before the
// script calls that could meet the released objects).
#pragma once

typedef void (*MainThreadRelease)(void* object);

// On the main thread runs release(object) at once; on any other thread queues it.
void ReleaseOnMainThread(MainThreadRelease release, void* object);
// Main thread: runs the queued releases, in queuing order.
void RunPendingMainThreadReleases();
