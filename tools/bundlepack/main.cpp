// tb_bundlepack: the content build of the downloadable bundle "bundle2". Packs the stage models of
// the rooms whose stage comes from the bundle and the collection items' models into one bundle
// file (docs/bundle-format.md), writes it into every platform folder under --out, and writes its
// CRC-32 into a header for the game's build.
//
//   tb_bundlepack --out DIR --header FILE

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "content/Stages.h"
#include "content/TableTemplates.h"
#include "engine/AssetBundle.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Render.h"
#include "root/AssetManagement.h"

namespace fs = std::filesystem;
using engine::GameObject;
using engine::ModelNode;

namespace {

// The object tree of an instance as a model: names, local poses, meshes and materials.
ModelNode ToModel(const GameObject& go) {
  ModelNode n;
  n.name = go.name();
  n.localPosition = go.transform().localPosition();
  n.localRotation = go.transform().localRotation();
  n.localScale = go.transform().localScale();
  if (const auto* r = go.GetComponent<engine::MeshRenderer>()) {
    n.mesh = r->mesh();
    n.material = r->sharedMaterial();
  }
  for (int i = 0; i < go.transform().childCount(); ++i) {
    n.children.push_back(ToModel(go.transform().GetChild(i)->gameObject()));
  }
  return n;
}

ModelNode Pack(const engine::Prefab& prefab) {
  GameObject* go = prefab.Instantiate();
  ModelNode n = ToModel(*go);
  n.localPosition = engine::Vec3(0.0f);
  n.localRotation = engine::Quat(1.0f, 0.0f, 0.0f, 0.0f);
  GameObject::Destroy(go);
  return n;
}

bool WriteFile(const fs::path& p, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  fs::rename(tmp, p, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out, header;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--out") out = argv[i + 1];
    if (a == "--header") header = argv[i + 1];
  }
  if (out.empty() || header.empty()) {
    std::fprintf(stderr, "usage: tb_bundlepack --out DIR --header FILE\n");
    return 2;
  }
  engine::Engine engine;
  std::vector<std::pair<std::string, ModelNode>> assets;
  const auto& stages = tb::content::BuiltInStagePrefabs();
  for (int r = 0; r < static_cast<int>(tb::eRoom::MaxRooms); ++r) {
    const auto room = static_cast<tb::eRoom>(r);
    const auto name = tb::RoomsManager::GetRoomPrefabName(room);
    if (!tb::AssetManagement::IsStageInAssetManager(room) || !name) continue;
    assets.emplace_back(*name + ".prefab", Pack(stages[static_cast<size_t>(r)]));
  }
  const auto items = tb::content::CollectionItemPrefabs();
  for (size_t i = 0; i < items.size(); ++i) {
    const auto* info =
        tb::CollectionItemsManager::GetCollectionItem(static_cast<tb::eCollectionItem>(i));
    // Items without a model name keep their built-in model; they are packed under the template's
    // name so content can move them to the bundle without a new tool.
    const std::string name = info && !info->Model.empty() ? info->Model + ".fbx" : items[i].name();
    assets.emplace_back(name, Pack(items[i]));
  }
  const std::string bytes = engine::AssetBundle::Write(assets);
  const uint32_t crc = engine::Crc32(bytes);
  for (const char* platform : {"osx", "ios", "android", "webgl", "windows"}) {
    if (!WriteFile(out / platform / "bundle2", bytes)) {
      std::fprintf(stderr, "tb_bundlepack: cannot write %s\n", (out / platform).c_str());
      return 1;
    }
  }
  char text[256];
  std::snprintf(text, sizeof text,
                "#pragma once\n// Written by tb_bundlepack: the CRC-32 of bundle2.\n"
                "#include <cstdint>\nnamespace tb {\ninline constexpr uint32_t kBundle2Crc = "
                "0x%08xu;\ninline constexpr uint32_t kBundle2Size = %zuu;\n}\n",
                crc, bytes.size());
  if (!WriteFile(header, text)) {
    std::fprintf(stderr, "tb_bundlepack: cannot write %s\n", header.c_str());
    return 1;
  }
  std::printf("bundle2: %zu assets, %zu bytes, CRC-32 0x%08x\n", assets.size(), bytes.size(), crc);
  return 0;
}
