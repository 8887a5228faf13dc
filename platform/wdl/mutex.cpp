#include "wdl/mutex.h"

#ifdef _WIN32
WDL_Mutex::WDL_Mutex() { InitializeCriticalSection(&mCs); }
WDL_Mutex::~WDL_Mutex() { DeleteCriticalSection(&mCs); }
void WDL_Mutex::Enter() { EnterCriticalSection(&mCs); }
void WDL_Mutex::Leave() { LeaveCriticalSection(&mCs); }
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
