#pragma once
// Ordered list of owned-or-borrowed pointers; the owner decides at removal.

#include <vector>

template <class T>
class WDL_PtrList
{
public:
  WDL_PtrList() = default;
  WDL_PtrList(const WDL_PtrList&) = delete;
  WDL_PtrList& operator=(const WDL_PtrList&) = delete;

  int GetSize() const { return static_cast<int>(mList.size()); }
  T* Get(int index) const { return index >= 0 && index < GetSize() ? mList[static_cast<size_t>(index)] : nullptr; }
  T* Add(T* item)
  {
    mList.push_back(item);
    return item;
  }
  // An index beyond the end appends.
  T* Insert(int index, T* item)
  {
    if (index < 0 || index >= GetSize()) return Add(item);
    mList.insert(mList.begin() + index, item);
    return item;
  }
  int Find(const T* item) const
  {
    for (int i = 0; i < GetSize(); ++i)
      if (mList[static_cast<size_t>(i)] == item) return i;
    return -1;
  }
  void Delete(int index, bool wantDelete = false)
  {
    if (index < 0 || index >= GetSize()) return;
    T* item = mList[static_cast<size_t>(index)];
    mList.erase(mList.begin() + index);
    if (wantDelete) delete item;
  }
  // Deletes from the last to the first, as owners expect.
  void Empty(bool wantDelete = false)
  {
    if (wantDelete)
      while (!mList.empty())
      {
        delete mList.back();
        mList.pop_back();
      }
    mList.clear();
  }

private:
  std::vector<T*> mList;
};
