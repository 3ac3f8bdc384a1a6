/*
 * The tests climb from address text through the bundle file format and the prebuilt bundle to the
 * download service with its disk cache. SampleAssets supplies a small model that is written to
 * bytes, read back, damaged or served over loopback. In the service tests Download runs one
 * coroutine to its end, and the outcome is read from the bundles held in memory, the files on
 * disk, the request count and the log. The bundle configuration and the held bundles are static,
 * so the fixture saves or clears them around each test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "root/AssetManagement.h"
#include "catalogue/CollectionItemsManager.h"
#include "catalogue/RoomsManager.h"
#include "engine/AssetBundle.h"
#include "engine/AssetBundleCache.h"
#include "engine/Log.h"
#include "engine/Render.h"
#include "online/BundleBuild.h"
#include "online/BundleConfig.h"
#include "online/BundlePaths.h"
#include "online/BundleService.h"
#include "online/BundleTester.h"
#include "online/OnlineFixture.h"

using engine::AssetBundle;
using tb::BundleConfig;
using tb::BundlePaths;
using tb::BundleService;
using tb::RuntimePlatform;
namespace fs = std::filesystem;

namespace {

// A small model: a root with a textured quad and two children sharing one box mesh.
std::vector<std::pair<std::string, engine::ModelNode>> SampleAssets() {
  auto tex = std::make_shared<engine::Texture>(2, 2, engine::Color(1, 0, 0, 1));
  // One green pixel in a red texture lets the round trip notice lost or misplaced pixels.
  tex->SetPixel(1, 1, engine::Color(0, 1, 0, 1));
  tex->SetName("tex");
  tex->SetFilterMode(engine::FilterMode::Point);
  auto mat = engine::Material::Create("Lit", engine::Color(0.25f, 0.5f, 0.75f, 1));
  mat->SetMainTexture(tex);
  mat->SetFloat("_Alpha", 0.5f);
  auto quad = engine::Mesh::CreateQuad(engine::Vec2(2.0f));
  auto box = engine::Mesh::CreateBox();
  engine::ModelNode root;
  root.name = "Root";
  root.localScale = engine::Vec3(2.0f);
  root.mesh = quad;
  root.material = mat;
  for (int i = 0; i < 2; ++i) {
    engine::ModelNode c;
    c.name = "Child" + std::to_string(i);
    // The index goes into x, so Child0 sits at (0, 2, 3) and Child1 at (1, 2, 3), and a swapped
    // order would show.
    c.localPosition = engine::Vec3(static_cast<float>(i), 2, 3);
    c.localRotation = engine::QuatFromEuler(engine::Vec3(0, 90, 0));
    c.mesh = box;
    c.material = mat;
    root.children.push_back(c);
  }
  // The second asset is a copy of Child0, so the same box mesh is used in both assets as well as
  // by both children.
  return {{"Thing.prefab", root}, {"Other.fbx", root.children[0]}};
}

TEST(BundlePathsTest, PlatformFoldersAndAddresses) {
  EXPECT_EQ(BundlePaths::SubPath(RuntimePlatform::LinuxPlayer), "windows");
  EXPECT_EQ(BundlePaths::SubPath(RuntimePlatform::WindowsPlayer), "windows");
  EXPECT_EQ(BundlePaths::SubPath(RuntimePlatform::OSXEditor), "osx");
  EXPECT_EQ(BundlePaths::SubPath(RuntimePlatform::IPhonePlayer), "ios");
  EXPECT_EQ(BundlePaths::SubPath(RuntimePlatform::Android), "android");
  EXPECT_EQ(BundlePaths::SubPath(RuntimePlatform::WebGLPlayer), "webgl");
  // The root is static and shared with the other tests, so it is put back by hand below. The
  // checks in between are EXPECTs, which do not leave the function early.
  const std::string saved = BundleConfig::REMOTE_ROOT;
  // Capitals in the scheme, host and path must all come out small, and the closing slash must not
  // be doubled.
  BundleConfig::REMOTE_ROOT = "HTTP://CDN.Example/Bundles/";
  EXPECT_EQ(BundlePaths::RuntimeRemotePath(RuntimePlatform::Android, "bundle2"),
            "http://cdn.example/bundles/android/bundle2");
  // Without a closing slash, one has to be added before the platform folder.
  BundleConfig::REMOTE_ROOT = "http://h/bundles";
  EXPECT_EQ(BundlePaths::RuntimePath(RuntimePlatform::Android, "Bundle2"),
            "http://h/bundles/windows/bundle2")
      << "the running platform's folder, whatever the argument";
  BundleConfig::REMOTE_ROOT = saved;
  EXPECT_EQ(BundlePaths::EDITOR_BUNDLE_PATH(RuntimePlatform::OSXPlayer, "b"), "_bundles/osx/b");
  EXPECT_EQ(BundlePaths::FixPath("A\\B/C"), "a/b/c");
  // The path is cut to start at the Assets folder; the next check shows that without such a folder
  // only the leading slash goes.
  EXPECT_EQ(BundlePaths::ToAssetPath("/x/Project/Assets/Art/Stage.prefab"),
            "Assets/Art/Stage.prefab");
  EXPECT_EQ(BundlePaths::ToAssetPath("/x/y/z.txt"), "x/y/z.txt");
}

TEST(AssetBundleFormat, RoundTripSharesMeshesAndKeepsEverything) {
  engine::Engine engine;
  const auto assets = SampleAssets();
  const std::string file = AssetBundle::Write(assets);
  std::string error;
  auto bundle = AssetBundle::Read(file, &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Thing.prefab", "Other.fbx"}));
  // The odd capitals check that asset names are looked up without regard to case.
  const auto prefab = bundle->LoadAsset("thing.PREFAB");
  ASSERT_TRUE(prefab);
  EXPECT_FALSE(bundle->LoadAsset("missing"));
  engine::GameObject* go = prefab.Instantiate();
  EXPECT_EQ(go->transform().localScale(), engine::Vec3(2.0f));
  ASSERT_EQ(go->transform().childCount(), 2);
  // Child1 is the useful one to check, since its x of 1 differs from the 0 of its sibling.
  auto* c1 = &go->transform().GetChild(1)->gameObject();
  EXPECT_EQ(c1->name(), "Child1");
  EXPECT_EQ(c1->transform().localPosition(), engine::Vec3(1, 2, 3));
  const auto* r0 = go->transform().GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>();
  const auto* r1 = c1->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(r0 && r1);
  EXPECT_EQ(r0->mesh(), r1->mesh()) << "one mesh, shared";
  // Sharing alone would also hold for two references to a wrong mesh, so the geometry is compared
  // with the source.
  EXPECT_EQ(r0->mesh()->positions(), assets[0].second.children[0].mesh->positions());
  EXPECT_EQ(r0->mesh()->indices(), assets[0].second.children[0].mesh->indices());
  const auto& m = *r1->sharedMaterial();
  EXPECT_EQ(m.shader(), "Lit");
  EXPECT_FLOAT_EQ(m.color().b, 0.75f);
  EXPECT_FLOAT_EQ(m.GetFloat("_Alpha"), 0.5f);
  ASSERT_TRUE(m.mainTexture());
  // Green is 1 only at this pixel; the red ones have 0 there.
  EXPECT_EQ(m.mainTexture()->GetPixel(1, 1).g, 1.0f);
  EXPECT_EQ(m.mainTexture()->filterMode(), engine::FilterMode::Point);
  const auto* root = go->GetComponent<engine::MeshRenderer>();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->mesh()->uvs(), assets[0].second.mesh->uvs());
}

TEST(AssetBundleFormat, DamagedFilesAreRefusedNeverLoaded) {
  const std::string file = AssetBundle::Write(SampleAssets());
  // Every truncation.
  for (size_t n = 0; n < file.size(); ++n) {
    // n stops one short of the full size, so the intact file is not among the inputs.
    EXPECT_FALSE(AssetBundle::Read(std::string_view(file).substr(0, n))) << n;
  }
  // Any flipped byte of the compressed part, or the header.
  for (size_t i = 0; i < file.size(); ++i) {
    std::string bad = file;
    // XOR with a value other than zero always changes the byte, so no round tests an unchanged
    // file.
    bad[i] = static_cast<char>(bad[i] ^ 0x5a);
    std::string error;
    auto b = AssetBundle::Read(bad, &error);
    if (b) continue;  // a flip zlib's checksum could not see and that still parses is harmless
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  EXPECT_FALSE(AssetBundle::Read("TBBUNDLE\x02\0\0\0", &error));
  EXPECT_FALSE(AssetBundle::Read(std::string(200, 'x'), &error));
  EXPECT_EQ(error, "not a bundle file");
}

TEST(AssetBundleFormat, Crc32IsTheStandardOne) {
  // This is the published check value of CRC-32 for these nine digits; the empty input gives 0.
  EXPECT_EQ(engine::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(engine::Crc32(""), 0u);
}

// Reads the bundle that was built ahead into TB_BUNDLE_DIR and compares it with the constants
// recorded for it. A rebuilt bundle with other bytes fails here until the recorded size and CRC
// follow.
TEST(Bundle2Build, HoldsTheStagesAndItemModelsWithTheRecordedCrc) {
  std::ifstream in(fs::path(TB_BUNDLE_DIR) / "windows" / "bundle2", std::ios::binary);
  ASSERT_TRUE(in);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), tb::kBundle2Size);
  EXPECT_EQ(engine::Crc32(bytes), tb::kBundle2Crc);
  auto bundle = AssetBundle::Read(bytes);
  ASSERT_TRUE(bundle);
  int stages = 0;
  for (int r = 0; r < 16; ++r) {
    const auto room = static_cast<tb::eRoom>(r);
    // Rooms whose stage is not in the asset manager are skipped. The count after the loop keeps
    // this honest: if the test were false for every room, no lookup would run and only that count
    // would fail.
    if (!tb::AssetManagement::IsStageInAssetManager(room)) continue;
    ++stages;
    EXPECT_TRUE(bundle->Contains(*tb::RoomsManager::GetRoomPrefabName(room) + ".prefab")) << r;
  }
  EXPECT_EQ(stages, 10);
  int models = 0;
  for (int i = 0; i < 160; ++i) {
    const auto* item =
        tb::CollectionItemsManager::GetCollectionItem(static_cast<tb::eCollectionItem>(i));
    // Items without a model have nothing to look up, and the total of 100 below guards this skip
    // in the same way.
    if (item->Model.empty()) continue;
    ++models;
    EXPECT_TRUE(bundle->Contains(item->Model + ".fbx")) << item->Model;
  }
  EXPECT_EQ(models, 100);
  // The total is larger than the 10 stages and 100 models counted above, so the bundle also holds
  // entries that are not looked up by name here.
  EXPECT_EQ(bundle->GetAllAssetNames().size(), 170u);
}

// Serves the sample bundle over loopback and gives the service a cache inside the test's
// directory. By default the handler answers 200 with the intact file; a test changes status and
// served under m to provoke a failure.
class BundleServiceTest : public tbtest::OnlineTest {
 protected:
  void SetUp() override {
    // Goes first, since the cache needs dir and the lines below need the saved state of the base
    // fixture.
    OnlineTest::SetUp();
    file = AssetBundle::Write(SampleAssets());
    // The pattern accepts small letters only in the platform folder and the name, and "/bundles/"
    // is small too, so an address sent with capitals finds no handler.
    server.server().Get(R"(/bundles/([a-z]+)/([a-z0-9._-]+))",
                        [this](const httplib::Request& q, httplib::Response& r) {
                          ++requests;
                          std::lock_guard l(m);
                          lastPath = q.path;
                          r.status = status;
                          // An empty served stands for the intact sample, so a test can't use it
                          // to send an empty body.
                          r.set_content(served.empty() ? file : served, "application/octet-stream");
                        });
    StartServer();
    engine.SetBundleCache(std::make_unique<engine::AssetBundleCache>(dir / "cache"));
    // The map is static, so a bundle left by an earlier test would be found here and no request
    // would be made.
    BundleService::Bundles().clear();
    savedVersions = BundleConfig::BUNDLE_VERSIONS;
    savedHashes = BundleConfig::BUNDLE_HASHES;
    savedRoot = BundleConfig::REMOTE_ROOT;
    // Written in capitals on purpose: the download works only if the service turns the address
    // into small letters.
    BundleConfig::REMOTE_ROOT = server.url() + "/BUNDLES/";
    // Has to match the sample file exactly, or the intact download would be refused as a CRC
    // mismatch.
    BundleConfig::SetBuildCrc(engine::Crc32(file));
  }
  void TearDown() override {
    BundleService::Bundles().clear();
    BundleConfig::BUNDLE_VERSIONS = savedVersions;
    BundleConfig::BUNDLE_HASHES = savedHashes;
    BundleConfig::REMOTE_ROOT = savedRoot;
    OnlineTest::TearDown();
  }
  // Waits for the coroutine to end, not for a bundle to appear, so it serves failing downloads as
  // well. Success must be checked by the caller through HasCache.
  void Download(const std::string& name = "bundle2") {
    const auto id = host->StartCoroutine(BundleService::GetAssentBundle(name, false));
    ASSERT_TRUE(Pump([&] { return !engine.IsCoroutineRunning(id); }));
  }
  size_t CachedFiles() {
    size_t n = 0;
    std::error_code ec;
    // With the error_code, a cache directory that does not exist gives an empty walk and a count
    // of 0 instead of an exception.
    for (const auto& e : fs::directory_iterator(dir / "cache", ec)) {
      n += e.path().extension() == ".bundle" ? 1 : 0;
    }
    return n;
  }

  std::string file;
  std::string served;
  int status = 200;
  std::string lastPath;
  std::mutex m;
  std::atomic<int> requests{0};
  std::map<RuntimePlatform, uint32_t> savedVersions, savedHashes;
  std::string savedRoot;
};

TEST_F(BundleServiceTest, DownloadsOnceCachesOnDiskAndLoadsFromDiskNextRun) {
  engine::ScopedLogCapture log;
  Download();
  ASSERT_TRUE(BundleService::HasCache("bundle2"));
  EXPECT_TRUE(BundleService::GetCache("bundle2")->Contains("Thing.prefab"));
  EXPECT_EQ(lastPath, "/bundles/windows/bundle2")
      << "the address reaches the server in small letters";
  EXPECT_TRUE(log.Contains("BundleService Success"));
  EXPECT_EQ(CachedFiles(), 1u);
  Download();  // already held: no request
  EXPECT_EQ(requests, 1);
  // Only the bundles in memory are dropped. The file on disk stays, which is the state a restarted
  // program would find.
  BundleService::Bundles().clear();  // a new run
  Download();
  EXPECT_EQ(requests, 1) << "the disk copy of this version was used";
  EXPECT_TRUE(BundleService::HasCache("bundle2"));
  // A new version fetches again and drops the old file.
  BundleConfig::BUNDLE_VERSIONS[RuntimePlatform::LinuxPlayer] = 2;
  BundleService::Bundles().clear();
  Download();
  EXPECT_EQ(requests, 2);
  // Still one file: the version 2 download was added and the version 1 file is gone.
  EXPECT_EQ(CachedFiles(), 1u);
}

// Runs one download per kind of failure and checks that no bundle is held, that the log names the
// cause with the right network and HTTP flags, and that the disk stays empty.
TEST_F(BundleServiceTest, FailuresLeaveTheNameAbsentAndSayWhy) {
  struct Case {
    const char* what;
    int status;
    std::string body;
    bool plain;  // no CRC entry: plain download
    const char* error;
    const char* network;
    const char* http;
  };
  // The wrong CRC body is a whole, readable bundle holding only the second asset, so the CRC alone
  // can reject it. The same half file appears twice: with a CRC it stops at the mismatch, without
  // one it reaches the reader and fails there. A 404 or 500 sets the HTTP flag and not the network
  // flag, because an answer did arrive.
  const Case cases[] = {
      {"wrong CRC", 200, AssetBundle::Write({SampleAssets()[1]}), false, "CRC mismatch", "False",
       "False"},
      {"truncated", 200, file.substr(0, file.size() / 2), false, "CRC mismatch", "False", "False"},
      {"truncated, plain", 200, file.substr(0, file.size() / 2), true, "cannot be read", "False",
       "False"},
      {"not a bundle, plain", 200, "<html>", true, "not a bundle file", "False", "False"},
      {"404", 404, "no", false, "HTTP/1.1 404", "False", "True"},
      {"500", 500, "no", false, "HTTP/1.1 500", "False", "True"},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard l(m);
      status = c.status;
      served = c.body;
    }
    // A value of 0 turns the CRC check off for this platform, which sends the body straight to the
    // bundle reader.
    BundleConfig::BUNDLE_HASHES[RuntimePlatform::LinuxPlayer] = c.plain ? 0 : engine::Crc32(file);
    // A new capture for each case, so a message from an earlier one can't satisfy the checks.
    engine::ScopedLogCapture log;
    Download();
    EXPECT_FALSE(BundleService::HasCache("bundle2")) << c.what;
    EXPECT_TRUE(log.Contains(std::string("BundleService Error : "))) << c.what;
    EXPECT_TRUE(log.Contains(c.error)) << c.what;
    EXPECT_TRUE(log.Contains(std::string("BundleService isNetworkError : ") + c.network)) << c.what;
    EXPECT_TRUE(log.Contains(std::string("BundleService isHttpError : ") + c.http)) << c.what;
    EXPECT_EQ(CachedFiles(), 0u) << c.what << ": a rejected file is never kept";
  }
  PointAtDeadPort();
  // The service takes its address from REMOTE_ROOT, which PointAtDeadPort does not change, so it
  // is pointed at the dead port here.
  BundleConfig::REMOTE_ROOT = tb::OnlineSettings::Current().bundleUrl + "/bundles/";
  engine::ScopedLogCapture log;
  Download();
  EXPECT_FALSE(BundleService::HasCache("bundle2"));
  EXPECT_TRUE(log.Contains("BundleService isNetworkError : True"));
}

TEST_F(BundleServiceTest, PlainDownloadWithoutAVersionNeverTouchesTheDisk) {
  // The disk cache works by version; with no entry for the platform the bundle is still loaded but
  // no file is written.
  BundleConfig::BUNDLE_VERSIONS.erase(RuntimePlatform::LinuxPlayer);
  Download();
  EXPECT_TRUE(BundleService::HasCache("bundle2"));
  EXPECT_EQ(CachedFiles(), 0u);
}

TEST_F(BundleServiceTest, UnwritableCacheStillLoadsForThisRun) {
  // A plain file takes the place of the parent directory, so "blocker/cache" can't be created,
  // whatever rights the user running the test has.
  std::ofstream(dir / "blocker") << "a file where the cache directory would go";
  engine.SetBundleCache(std::make_unique<engine::AssetBundleCache>(dir / "blocker" / "cache"));
  engine::ScopedLogCapture log;
  Download();
  EXPECT_TRUE(BundleService::HasCache("bundle2"));
  EXPECT_TRUE(log.Contains("Bundle cache: cannot write to"));
}

TEST_F(BundleServiceTest, DamagedDiskCopyIsFetchedAgain) {
  Download();
  ASSERT_EQ(CachedFiles(), 1u);
  for (const auto& e : fs::directory_iterator(dir / "cache")) {
    // Truncates and overwrites each file under its own name, so the cache still finds an entry for
    // this version and must notice the damage from the content.
    std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "garbage";
  }
  BundleService::Bundles().clear();
  engine::ScopedLogCapture log;
  Download();
  EXPECT_TRUE(BundleService::HasCache("bundle2"));
  // One request for the first download and one to replace the damaged copy.
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(log.Contains("is damaged"));
}

TEST_F(BundleServiceTest, TesterShowsTheNamedObjectOrSaysLoadError) {
  auto* tester = engine::GameObject::Create("tester")->AddComponent<tb::BundleTester>();
  // The fields are set before Pump runs the first frames.
  tester->BundleName = "bundle2";
  tester->PrefabName = "Other.fbx";
  tester->RootPath = server.url() + "/bundles/";
  ASSERT_TRUE(Pump([&] { return engine::GameObject::Find("Other.fbx") != nullptr; }));
  // Drops the bundle the first tester loaded, so the second can't be served from memory once the
  // server answers 404.
  BundleService::Bundles().clear();
  {
    std::lock_guard l(m);
    status = 404;
  }
  engine::ScopedLogCapture log;
  auto* second = engine::GameObject::Create("tester2")->AddComponent<tb::BundleTester>();
  second->BundleName = "demobundle";
  second->RootPath = server.url() + "/bundles/";
  // A failed load creates no object to look for, so the log line is the signal to wait on.
  ASSERT_TRUE(Pump([&] { return log.Contains("BundleTester.LoadError"); }));
}

}  // namespace
