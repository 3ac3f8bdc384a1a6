/*
 * Packs model trees into one compressed bundle and turns such a bundle back into prefabs. When
 * writing, Tables gives each distinct texture, mesh and material an index, and the nodes and
 * materials then store indices instead of pointers. When reading, the same sections are parsed in
 * the same order, so every index refers to objects already built. Reader carries a sticky failure
 * flag through the parse, and AssetBundle::Read reports the first problem it detects as a null
 * result with a reason. Any change to a field on one side must be matched on the other.
 */
#include "engine/AssetBundle.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "engine/Render.h"

namespace engine {

namespace {

constexpr uint32_t kMaxString = 4096;
constexpr uint32_t kMaxVertices = 1u << 22;
constexpr uint32_t kMaxIndices = 3u << 22;
constexpr uint32_t kMaxTextureSide = 4096;
// Roots are at depth 0 and depth 32 is still accepted, so a tree may have 33 levels. This bounds
// the recursion in ReadNode.
constexpr int kMaxDepth = 32;
constexpr uint32_t kMaxNodes = 1u << 20;
constexpr uint32_t kMaxProperties = 256;

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF, which bytes above 127 become where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Emits the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
  // Reader::U32 reverses this.
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float f) {
    // Copying the bits through memcpy keeps the exact float and avoids the undefined behaviour of
    // a pointer cast.
    uint32_t v;
    std::memcpy(&v, &f, 4);
    U32(v);
  }
  void Str(std::string_view s) {
    // Longer text is cut to kMaxString bytes, because Reader::Str refuses a greater length.
    const auto n = static_cast<uint32_t>(std::min<size_t>(s.size(), kMaxString));
    U32(n);
    out_.append(s.data(), n);
  }
  void Bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Walks a byte view that must outlive it. Once a check fails, ok_ stays false and later integer,
// string and byte reads give zero or empty values, so callers can read a group of fields and test
// ok() once.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool ok() const { return ok_; }
  size_t left() const { return in_.size() - pos_; }
  bool Need(size_t n) {
    // pos_ never passes the end, so left() cannot wrap. Comparing n with left() also avoids the
    // overflow that pos_ + n could have.
    if (!ok_ || left() < n) ok_ = false;
    return ok_;
  }
  uint8_t U8() { return Need(1) ? static_cast<uint8_t>(in_[pos_++]) : 0; }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= static_cast<uint32_t>(static_cast<uint8_t>(in_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return v;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    // NaN and infinity fail the whole read, so they do not end up in transforms, vertices or
    // colours of a finished bundle.
    if (!std::isfinite(f)) ok_ = false;
    return f;
  }
  std::string Str() {
    const uint32_t n = U32();
    if (n > kMaxString || !Need(n)) {
      ok_ = false;
      return {};
    }
    std::string s(in_.substr(pos_, n));
    pos_ += n;
    return s;
  }
  // Returns a view into the input, not a copy, so it is valid only as long as the input buffer.
  std::string_view Bytes(size_t n) {
    if (!Need(n)) return {};
    auto v = in_.substr(pos_, n);
    pos_ += n;
    return v;
  }
  // A count whose elements take at least `minBytes` each must fit in what is left.
  uint32_t Count(uint32_t max, size_t minBytes) {
    const uint32_t n = U32();
    // Checked before the caller allocates. With 100 bytes left and 12 per element, 8 passes (96)
    // and 9 fails (108). The product is taken in 64 bits so that it cannot wrap.
    if (n > max || (minBytes > 0 && static_cast<uint64_t>(n) * minBytes > left())) ok_ = false;
    return ok_ ? n : 0;
  }
  void Fail() { ok_ = false; }

 private:
  std::string_view in_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Arguments of one call are evaluated in no fixed order, so each value is read on its own line.
Vec3 ReadVec3(Reader& r) {
  const float x = r.F32();
  const float y = r.F32();
  const float z = r.F32();
  return {x, y, z};
}

Vec2 ReadVec2(Reader& r) {
  const float x = r.F32();
  const float y = r.F32();
  return {x, y};
}

Color ReadColor(Reader& r) {
  const float cr = r.F32();
  const float cg = r.F32();
  const float cb = r.F32();
  const float ca = r.F32();
  return {cr, cg, cb, ca};
}

std::vector<Vec3> ReadVec3s(Reader& r, uint32_t n) {
  std::vector<Vec3> v(n);
  for (auto& x : v) x = ReadVec3(r);
  return v;
}

// Assigns each shared object its position in the matching list. The maps are keyed by address for
// lookup, while the lists keep first-seen order, so the file's order does not depend on where
// objects sit in memory. Only raw pointers are held, so the models must outlive the tables.
struct Tables {
  std::map<const Texture*, uint32_t> textures;
  std::vector<const Texture*> textureList;
  std::map<const Mesh*, uint32_t> meshes;
  std::vector<const Mesh*> meshList;
  std::map<const Material*, uint32_t> materials;
  std::vector<const Material*> materialList;

  void Collect(const ModelNode& n) {
    // The list's size before the push is the new object's index. A repeated pointer makes emplace
    // report false, and the first index stands.
    if (n.mesh && meshes.emplace(n.mesh.get(), meshList.size()).second) {
      meshList.push_back(n.mesh.get());
    }
    if (n.material && materials.emplace(n.material.get(), materialList.size()).second) {
      materialList.push_back(n.material.get());
      // Textures are reached through materials alone, and a material's textures need visiting just
      // the first time it is seen. Null entries get no index.
      for (const auto& [name, tex] : n.material->textures()) {
        if (tex && textures.emplace(tex.get(), textureList.size()).second) {
          textureList.push_back(tex.get());
        }
      }
    }
    for (const auto& c : n.children) Collect(c);
  }
};

// Writes a node before its children, the order in which ReadNode consumes them. Collect must have
// visited the same tree first, or at() throws.
void WriteNode(Writer& w, const Tables& t, const ModelNode& n) {
  w.Str(n.name);
  for (int i = 0; i < 3; ++i) w.F32(n.localPosition[i]);
  w.F32(n.localRotation.w);
  w.F32(n.localRotation.x);
  w.F32(n.localRotation.y);
  w.F32(n.localRotation.z);
  for (int i = 0; i < 3; ++i) w.F32(n.localScale[i]);
  // -1 stands for no mesh, and the line below uses it in the same way for materials.
  w.I32(n.mesh ? static_cast<int32_t>(t.meshes.at(n.mesh.get())) : -1);
  w.I32(n.material ? static_cast<int32_t>(t.materials.at(n.material.get())) : -1);
  w.U32(static_cast<uint32_t>(n.children.size()));
  for (const auto& c : n.children) WriteNode(w, t, c);
}

struct ReadState {
  std::vector<std::shared_ptr<Texture>> textures;
  std::vector<std::shared_ptr<Mesh>> meshes;
  std::vector<std::shared_ptr<Material>> materials;
  // Shared by all assets of a bundle, so kMaxNodes limits their total and not each tree.
  uint32_t nodes = 0;
};

// Fills n and, recursively, its subtree; false means the bundle must be dropped. The meshes and
// materials in s must be complete by then, because nodes take shared pointers from them by index.
bool ReadNode(Reader& r, ReadState& s, ModelNode& n, int depth) {
  if (depth > kMaxDepth || ++s.nodes > kMaxNodes) return false;
  n.name = r.Str();
  n.localPosition = ReadVec3(r);
  n.localRotation.w = r.F32();
  n.localRotation.x = r.F32();
  n.localRotation.y = r.F32();
  n.localRotation.z = r.F32();
  n.localScale = ReadVec3(r);
  const int32_t mesh = r.I32();
  const int32_t material = r.I32();
  // Tested before the indices are used, since a failed read yields 0, which would look like a
  // valid index.
  if (!r.ok()) return false;
  if (mesh >= 0) {
    if (static_cast<size_t>(mesh) >= s.meshes.size()) return false;
    n.mesh = s.meshes[static_cast<size_t>(mesh)];
  } else if (mesh != -1) {
    // Of the negative values only -1 is accepted.
    return false;
  }
  if (material >= 0) {
    if (static_cast<size_t>(material) >= s.materials.size()) return false;
    n.material = s.materials[static_cast<size_t>(material)];
  } else if (material != -1) {
    return false;
  }
  // A node takes at least 58 bytes.
  const uint32_t children = r.Count(kMaxNodes, 58);
  // Sized once before the loop, so the reference c stays valid while each subtree is read.
  n.children.resize(children);
  for (auto& c : n.children) {
    if (!ReadNode(r, s, c, depth + 1)) return false;
  }
  return r.ok();
}

}  // namespace

uint32_t Crc32(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t off = 0;
  while (off < bytes.size()) {
    // zlib takes the length as a uInt, so long input is fed in pieces of at most 1 GiB, each
    // continuing from the previous value: 2.5 GiB takes three calls. Empty input skips the loop
    // and gives 0.
    const auto n = static_cast<uInt>(std::min<size_t>(bytes.size() - off, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + off), n);
    off += n;
  }
  return static_cast<uint32_t>(crc);
}

std::string AssetBundle::Write(const std::vector<std::pair<std::string, ModelNode>>& assets) {
  Tables t;
  // Every asset is collected before anything is written, because the section counts come first in
  // the payload and objects may be shared between assets.
  for (const auto& a : assets) t.Collect(a.second);
  Writer w;
  w.U32(static_cast<uint32_t>(t.textureList.size()));
  w.U32(static_cast<uint32_t>(t.meshList.size()));
  w.U32(static_cast<uint32_t>(t.materialList.size()));
  w.U32(static_cast<uint32_t>(assets.size()));
  // Textures precede materials, and meshes and materials precede node trees, so the reader can
  // resolve each index as soon as it meets it.
  for (const Texture* tex : t.textureList) {
    w.Str(tex->name());
    w.U32(static_cast<uint32_t>(tex->width()));
    w.U32(static_cast<uint32_t>(tex->height()));
    w.U8(tex->filterMode() == FilterMode::Point ? 0 : 1);
    w.U8(tex->wrapMode() == WrapMode::Clamp ? 0 : 1);
    w.Bytes(tex->pixels().data(), tex->pixels().size());
  }
  for (const Mesh* m : t.meshList) {
    w.Str(m->name());
    const auto n = static_cast<uint32_t>(m->positions().size());
    w.U32(n);
    for (const auto& p : m->positions()) {
      for (int i = 0; i < 3; ++i) w.F32(p[i]);
    }
    // An optional stream is stored only if it has one entry per vertex; otherwise its flag stays
    // clear and it is left out. Normals and colours without UVs give 1 | 4 = 5. For a mesh with no
    // vertices, empty streams match too, so their flags are set with no data behind them.
    const bool normals = m->normals().size() == n, uvs = m->uvs().size() == n,
               colors = m->colors().size() == n;
    w.U8(static_cast<uint8_t>((normals ? 1 : 0) | (uvs ? 2 : 0) | (colors ? 4 : 0)));
    if (normals) {
      for (const auto& p : m->normals()) {
        for (int i = 0; i < 3; ++i) w.F32(p[i]);
      }
    }
    if (uvs) {
      for (const auto& p : m->uvs()) {
        w.F32(p.x);
        w.F32(p.y);
      }
    }
    if (colors) {
      for (const auto& c : m->colors()) {
        w.F32(c.r);
        w.F32(c.g);
        w.F32(c.b);
        w.F32(c.a);
      }
    }
    w.U32(static_cast<uint32_t>(m->indices().size()));
    for (uint32_t i : m->indices()) w.U32(i);
  }
  for (const Material* m : t.materialList) {
    w.Str(m->name());
    w.Str(m->shader());
    w.I32(m->renderQueue());
    w.U32(static_cast<uint32_t>(m->colors().size()));
    for (const auto& [k, c] : m->colors()) {
      w.Str(k);
      w.F32(c.r);
      w.F32(c.g);
      w.F32(c.b);
      w.F32(c.a);
    }
    w.U32(static_cast<uint32_t>(m->floats().size()));
    for (const auto& [k, f] : m->floats()) {
      w.Str(k);
      w.F32(f);
    }
    uint32_t texCount = 0;
    // Counted in a separate pass because null textures are skipped below, and the stored count
    // must equal the entries that follow.
    for (const auto& [k, tex] : m->textures()) texCount += tex ? 1 : 0;
    w.U32(texCount);
    for (const auto& [k, tex] : m->textures()) {
      if (!tex) continue;
      w.Str(k);
      w.U32(t.textures.at(tex.get()));
    }
  }
  for (const auto& [name, node] : assets) {
    w.Str(name);
    WriteNode(w, t, node);
  }
  const std::string& payload = w.out();
  // compressBound gives the worst-case size for the buffer. compress2 then replaces packedSize
  // with the size actually used, and the string is shortened to it.
  uLongf packedSize = compressBound(static_cast<uLong>(payload.size()));
  std::string packed(packedSize, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
            reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()), 9);
  packed.resize(packedSize);
  Writer file;
  // The header is 20 bytes: 8 of magic without its terminating zero, then version, raw size and
  // packed size at 4 each.
  file.Bytes(kMagic, 8);
  file.U32(kFormatVersion);
  file.U32(static_cast<uint32_t>(payload.size()));
  file.U32(static_cast<uint32_t>(packed.size()));
  file.out() += packed;
  // out() returns a reference, so without the move the whole file would be copied.
  return std::move(file.out());
}

// Checks the header, unpacks the payload, then builds textures, meshes, materials and finally the
// prefabs. On failure it stores the reason if error is given and returns null, so a partly built
// bundle never reaches the caller. On success error is left untouched.
std::shared_ptr<AssetBundle> AssetBundle::Read(std::string_view file, std::string* error) {
  auto fail = [error](const char* why) -> std::shared_ptr<AssetBundle> {
    if (error) *error = why;
    return nullptr;
  };
  Reader head(file);
  const auto magic = head.Bytes(8);
  if (!head.ok() || magic != std::string_view(kMagic, 8)) return fail("not a bundle file");
  const uint32_t version = head.U32();
  const uint32_t rawSize = head.U32();
  const uint32_t packedSize = head.U32();
  if (!head.ok()) return fail("the bundle file is truncated");
  if (version != kFormatVersion) return fail("the bundle file has an unknown format version");
  // Must come before the payload is allocated, since rawSize is taken straight from the file.
  if (rawSize > kMaxPayloadBytes) return fail("the bundle file is too large");
  // The packed data must fill the rest of the file exactly, so extra trailing bytes are refused as
  // well as missing ones.
  if (packedSize != head.left()) return fail("the bundle file is truncated");
  std::string payload(rawSize, '\0');
  // Passed in as the buffer's capacity and returned as the unpacked length. Data that would unpack
  // to more makes uncompress fail, and data that yields less is caught by comparing with rawSize.
  uLongf outSize = rawSize;
  const auto packed = head.Bytes(packedSize);
  if (uncompress(reinterpret_cast<Bytef*>(payload.data()), &outSize,
                 reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      outSize != rawSize) {
    return fail("the bundle's contents are damaged");
  }

  Reader r(payload);
  ReadState s;
  // The second argument is a lower bound on one element's size. For a texture it is 14: an empty
  // name's length (4), width and height (8), and two mode bytes.
  const uint32_t textures = r.Count(1u << 16, 14);
  const uint32_t meshes = r.Count(1u << 20, 9);
  const uint32_t materials = r.Count(1u << 20, 24);
  const uint32_t assets = r.Count(1u << 20, 62);
  if (!r.ok()) return fail("the bundle's contents are damaged");
  for (uint32_t i = 0; i < textures && r.ok(); ++i) {
    std::string name = r.Str();
    // Separate declarators are evaluated left to right, unlike function arguments, so the width is
    // read before the height.
    const uint32_t w = r.U32(), h = r.U32();
    const uint8_t filter = r.U8(), wrap = r.U8();
    // Capping both sides first keeps the byte count small: 4096 x 4096 x 4 is at most 64 MiB.
    if (!r.ok() || w > kMaxTextureSide || h > kMaxTextureSide) return fail("a texture is damaged");
    const auto px = r.Bytes(static_cast<size_t>(w) * h * 4);
    if (!r.ok()) return fail("a texture is damaged");
    auto t = std::make_shared<Texture>(static_cast<int>(w), static_cast<int>(h));
    t->SetPixels(static_cast<int>(w), static_cast<int>(h),
                 std::vector<uint8_t>(px.begin(), px.end()));
    t->SetFilterMode(filter == 0 ? FilterMode::Point : FilterMode::Bilinear);
    t->SetWrapMode(wrap == 0 ? WrapMode::Clamp : WrapMode::Repeat);
    t->SetName(std::move(name));
    s.textures.push_back(std::move(t));
  }
  for (uint32_t i = 0; i < meshes && r.ok(); ++i) {
    auto m = std::make_shared<Mesh>(r.Str());
    const uint32_t n = r.Count(kMaxVertices, 12);
    auto positions = ReadVec3s(r, n);
    const uint8_t flags = r.U8();
    // Three streams use bits 1, 2 and 4, so a value above 7 has unknown bits set.
    if (!r.ok() || flags > 7) return fail("a mesh is damaged");
    m->SetPositions(std::move(positions));
    if (flags & 1) {
      // Confirms that the normals are present before ReadVec3s allocates n of them. The UV and
      // colour branches do the same with 8 and 16 bytes per vertex.
      if (!r.Need(static_cast<size_t>(n) * 12)) return fail("a mesh is damaged");
      m->SetNormals(ReadVec3s(r, n));
    }
    if (flags & 2) {
      if (!r.Need(static_cast<size_t>(n) * 8)) return fail("a mesh is damaged");
      std::vector<Vec2> uv(n);
      for (auto& x : uv) x = ReadVec2(r);
      m->SetUVs(std::move(uv));
    }
    if (flags & 4) {
      if (!r.Need(static_cast<size_t>(n) * 16)) return fail("a mesh is damaged");
      std::vector<Color> c(n);
      for (auto& x : c) x = ReadColor(r);
      m->SetColors(std::move(c));
    }
    const uint32_t ni = r.Count(kMaxIndices, 4);
    // Indices come in threes, one triangle each, so a count such as 7 is refused.
    if (!r.ok() || ni % 3 != 0) return fail("a mesh is damaged");
    std::vector<uint32_t> idx(ni);
    for (auto& x : idx) {
      x = r.U32();
      // Keeps each index within the vertex array. A mesh without vertices can therefore have no
      // indices.
      if (x >= n) return fail("a mesh is damaged");
    }
    m->SetIndices(std::move(idx));
    s.meshes.push_back(std::move(m));
  }
  for (uint32_t i = 0; i < materials && r.ok(); ++i) {
    std::string name = r.Str();
    std::string shader = r.Str();
    auto m = std::make_shared<Material>(shader, name);
    m->SetRenderQueue(r.I32());
    // A colour entry takes at least 20 bytes: 4 for the key's length and 16 for four floats. Float
    // and texture entries need at least 8.
    const uint32_t nc = r.Count(kMaxProperties, 20);
    for (uint32_t k = 0; k < nc && r.ok(); ++k) {
      // Read on its own line because the key precedes the value in the payload, and argument order
      // would not guarantee that.
      std::string key = r.Str();
      m->SetColor(key, ReadColor(r));
    }
    const uint32_t nf = r.Count(kMaxProperties, 8);
    for (uint32_t k = 0; k < nf && r.ok(); ++k) {
      std::string key = r.Str();
      m->SetFloat(key, r.F32());
    }
    const uint32_t nt = r.Count(kMaxProperties, 8);
    for (uint32_t k = 0; k < nt && r.ok(); ++k) {
      std::string key = r.Str();
      const uint32_t ti = r.U32();
      if (ti >= s.textures.size()) return fail("a material is damaged");
      m->SetTexture(key, s.textures[ti]);
    }
    s.materials.push_back(std::move(m));
  }
  // The loops above also end when r fails, so this separates a full read from one that stopped
  // early.
  if (!r.ok()) return fail("the bundle's contents are damaged");
  auto bundle = std::make_shared<AssetBundle>();
  for (uint32_t i = 0; i < assets; ++i) {
    std::string name = r.Str();
    ModelNode root;
    if (!r.ok() || !ReadNode(r, s, root, 0)) return fail("a model is damaged");
    // The lower-cased name is the lookup key, while the prefab receives the spelling from the
    // file.
    bundle->assets_.emplace_back(Lower(name), Prefab::FromModel(name, std::move(root)));
  }
  // Leftover bytes mean the counts and the data disagree, so the bundle is refused even though
  // everything parsed.
  if (r.left() != 0) return fail("the bundle's contents are damaged");
  return bundle;
}

Prefab AssetBundle::LoadAsset(std::string_view name) const {
  const std::string key = Lower(name);
  // Searches in file order, so if two names differ only in case the first one is returned.
  for (const auto& [n, p] : assets_) {
    if (n == key) return p;
  }
  return {};
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  // Takes the prefab's own name and not the lower-cased key stored beside it.
  for (const auto& [n, p] : assets_) out.push_back(p.name());
  return out;
}

}  // namespace engine
