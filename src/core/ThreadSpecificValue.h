// A thread-local pointer slot, null on every thread until set.
#pragma once

#include <pthread.h>

class ThreadSpecificValue {
 public:
  ThreadSpecificValue() { pthread_key_create(&m_Key, nullptr); }
  ~ThreadSpecificValue() { pthread_key_delete(m_Key); }
  ThreadSpecificValue(const ThreadSpecificValue&) = delete;
  ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

  void* GetValue() const { return pthread_getspecific(m_Key); }
  void SetValue(void* value) { pthread_setspecific(m_Key, value); }

 private:
  pthread_key_t m_Key;
};
