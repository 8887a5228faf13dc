#include "wdl/mutex.h"

#ifdef _WIN32
#include <windows.h>

#include <new>

static CRITICAL_SECTION* Cs(unsigned char* storage) { return reinterpret_cast<CRITICAL_SECTION*>(storage); }

WDL_Mutex::WDL_Mutex()
{
  static_assert(sizeof(CRITICAL_SECTION) == sizeof(mCs) && alignof(CRITICAL_SECTION) <= alignof(void*),
                "the storage holds a CRITICAL_SECTION");
  InitializeCriticalSection(new (mCs) CRITICAL_SECTION);
}
WDL_Mutex::~WDL_Mutex() { DeleteCriticalSection(Cs(mCs)); }
void WDL_Mutex::Enter() { EnterCriticalSection(Cs(mCs)); }
void WDL_Mutex::Leave() { LeaveCriticalSection(Cs(mCs)); }
#else
WDL_Mutex::WDL_Mutex()
{
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mMutex, &attr);
  pthread_mutexattr_destroy(&attr);
}
WDL_Mutex::~WDL_Mutex() { pthread_mutex_destroy(&mMutex); }
void WDL_Mutex::Enter() { pthread_mutex_lock(&mMutex); }
void WDL_Mutex::Leave() { pthread_mutex_unlock(&mMutex); }
#endif
