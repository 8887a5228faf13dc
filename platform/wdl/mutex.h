#pragma once
// Recursive lock: the same thread may enter again without blocking.

#ifndef _WIN32
#include <pthread.h>
#endif

class WDL_Mutex
{
public:
  WDL_Mutex();
  ~WDL_Mutex();
  WDL_Mutex(const WDL_Mutex&) = delete;
  WDL_Mutex& operator=(const WDL_Mutex&) = delete;

  void Enter();
  void Leave();

private:
#ifdef _WIN32
  // A CRITICAL_SECTION, held opaquely: <windows.h> and its macros (min, max,
  // near, DrawText, ...) stay out of every file that takes a lock.
  alignas(void*) unsigned char mCs[sizeof(void*) == 8 ? 40 : 24];
#else
  pthread_mutex_t mMutex;
#endif
};

class WDL_MutexLock
{
public:
  explicit WDL_MutexLock(WDL_Mutex* mutex) : mMutex(mutex)
  {
    if (mMutex) mMutex->Enter();
  }
  ~WDL_MutexLock()
  {
    if (mMutex) mMutex->Leave();
  }
  WDL_MutexLock(const WDL_MutexLock&) = delete;
  WDL_MutexLock& operator=(const WDL_MutexLock&) = delete;

private:
  WDL_Mutex* mMutex;
};
