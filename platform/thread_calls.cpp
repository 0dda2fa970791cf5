/*
 * Lets other threads run a function on one claimed thread and block until it has run. A caller off
 * that thread pushes a ThreadCall held on its own stack onto the shared deque, wakes the queue
 * thread through callArrived and the optional wake slot, then waits on callDone. The queue thread
 * drains the deque in MessageRunThreadCalls and marks each call done under the mutex. callMutex
 * guards all of this state, and until MessageClaimQueueThread runs, every thread counts as the
 * queue thread.
 */
#include "platform/thread_calls.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Calls waiting from other threads, each done once the queue's thread ran it.
struct ThreadCall {
    void (*fn)(void*);
    void* arg;
    bool done;
};
std::mutex callMutex;
std::condition_variable callArrived;
std::condition_variable callDone;
std::deque<ThreadCall*> threadCalls;
std::thread::id queueThread;
bool queueClaimed = false;
void (*wakeSlot)() = nullptr;

}  // namespace

void MessageClaimQueueThread() {
    std::lock_guard<std::mutex> lock(callMutex);
    // Only the first claim counts; later calls, from any thread, leave the owner unchanged.
    if (!queueClaimed) {
        queueClaimed = true;
        queueThread = std::this_thread::get_id();
    }
}

bool MessageOnQueueThread() {
    std::lock_guard<std::mutex> lock(callMutex);
    return !queueClaimed || queueThread == std::this_thread::get_id();
}

void MessageRunOnQueueThread(void (*fn)(void*), void* arg) {
    if (MessageOnQueueThread()) {
        fn(arg);
        return;
    }
    // The call lives on this thread's stack, which holds only because this function does not
    // return until the queue thread has set done.
    ThreadCall call{fn, arg, false};
    void (*wake)() = nullptr;
    {
        std::lock_guard<std::mutex> lock(callMutex);
        threadCalls.push_back(&call);
        wake = wakeSlot;
    }
    callArrived.notify_all();
    if (wake) {
        wake();
    }
    std::unique_lock<std::mutex> lock(callMutex);
    callDone.wait(lock, [&call] { return call.done; });
}

int MessageRunThreadCalls() {
    int ran = 0;
    for (;;) {
        ThreadCall* call = nullptr;
        {
            std::lock_guard<std::mutex> lock(callMutex);
            if (threadCalls.empty()) {
                return ran;
            }
            call = threadCalls.front();
            threadCalls.pop_front();
        }
        // Run without the lock held, because fn may itself call MessageOnQueueThread, which takes
        // callMutex.
        call->fn(call->arg);
        {
            std::lock_guard<std::mutex> lock(callMutex);
            call->done = true;
        }
        callDone.notify_all();
        ++ran;
    }
}

int MessageWaitThreadCall(int timeoutMs) {
    std::unique_lock<std::mutex> lock(callMutex);
    auto waiting = [] { return !threadCalls.empty(); };
    if (timeoutMs < 0) {
        callArrived.wait(lock, waiting);
        return 1;
    }
    return callArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), waiting) ? 1 : 0;
}

void MessageSetThreadCallWake(void (*wake)()) {
    std::lock_guard<std::mutex> lock(callMutex);
    wakeSlot = wake;
}
