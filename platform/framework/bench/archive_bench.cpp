// Archive write and read of many small objects with strings, the shape of a
// large screen file: 100,000 objects of one class, each an int, a float and
// two short strings, in one CObArray, through a memory file.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/framework/afx.h"

namespace {

// Times CArchive on an array of OBJECTS items, once storing and once loading.
// CBenchItem::Serialize must read its fields in the order it writes them, as the stream holds no
// field names. An item_set supplies the data for both benchmarks; the reading one stores it once
// before its timed loop and then loads the same bytes in every iteration.
class CBenchItem : public CObject {
  DECLARE_SERIAL(CBenchItem)
 public:
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << m_id << m_value << m_name << m_tip;
    else
      ar >> m_id >> m_value >> m_name >> m_tip;
  }
  int m_id = 0;
  float m_value = 0;
  CString m_name;
  CString m_tip;
};

IMPLEMENT_SERIAL(CBenchItem, CObject, 1)

constexpr int OBJECTS = 100000;

// The array holds bare pointers, so `owned` keeps the items alive and frees them.
struct item_set {
  std::vector<std::unique_ptr<CBenchItem>> owned;
  CObArray array;
  item_set() {
    for (int i = 0; i < OBJECTS; ++i) {
      auto item = std::make_unique<CBenchItem>();
      item->m_id = i;
      item->m_value = static_cast<float>(i) * 0.5f;
      item->m_name.Format(u"Control %d", i);
      item->m_tip = u"Press to run the model";
      // Must come before the move below, which leaves `item` empty.
      array.Add(item.get());
      owned.push_back(std::move(item));
    }
  }
};

void BM_ArchiveWriteObjects(benchmark::State& state) {
  item_set items;
  size_t bytes = 0;
  for (auto _ : state) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    items.array.Serialize(ar);
    // Close flushes the archive's buffer into the file; a length taken earlier could miss the
    // tail.
    ar.Close();
    bytes = file.GetLength();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * OBJECTS);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveWriteObjects)->Unit(benchmark::kMillisecond);

void BM_ArchiveReadObjects(benchmark::State& state) {
  item_set items;
  CMemFile stored;
  {
    CArchive ar(&stored, CArchive::store);
    items.array.Serialize(ar);
    ar.Close();
  }
  // Read before Detach, which takes the block away from the file.
  const size_t bytes = stored.GetLength();
  // The block now belongs to this function. The files in the loop only borrow it, and it is freed
  // once after the last iteration.
  BYTE* block = stored.Detach();
  for (auto _ : state) {
    CMemFile file(block, static_cast<UINT>(bytes));
    CArchive ar(&file, CArchive::load);
    CObArray back;
    back.Serialize(ar);
    benchmark::DoNotOptimize(back.GetSize());
    // Loading creates new objects that the array does not own. Deleting them is part of the
    // measured time.
    for (CObject* o : back) delete o;
  }
  std::free(block);
  state.SetItemsProcessed(state.iterations() * OBJECTS);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ArchiveReadObjects)->Unit(benchmark::kMillisecond);

}  // namespace
