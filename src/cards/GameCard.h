#pragma once
// GameCard: one 5 x 5 bingo card on the table. It owns the card's squares (a CardGrid; see there
// for the grid positions), pays and records what a daub earns, and draws the card. z of a grid
// position only carries a depth for objects placed on the square.
//
// Files: GameCard.cpp (setup, daubing, bingo award), GameCardLook.cpp (numbers, decals, specials,
// the hint, modes and the fire look), GameCardEffects.cpp (timed effects on a square).
//
// Index
//   Types          eCardMode, the grid's types, SquareLook
//   Scene fields   materials, colours, texts, bodies and batches set on the card template
//   Setup          Init, SetNumbers, ChangeNumber, GridToLocal, GridToWorld, RayToGridPos
//   Queries        daubs, the called number near a tap, random squares
//   Daubing        DaubNumber (the one way a square is daubed in play, with its payout)
//   Decorations    decals, specials, the daub hint, modes, the fire look
//   Timed effects  daub marks and the animations placed on a square
//   Bingo award    SetInBingo, ClearBingo, AwardBingos, AwardBlackoutBingo, instant specials
//
// Every scene reference is optional: an empty template, material or object skips that visual.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "cards/CardGrid.h"
#include "cards/CardRoundHost.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Prefab.h"

namespace engine {
class Collider;
class GameObject;
class Material;
class MeshRenderer;
class Text;
class Texture;
struct RaycastHit;
}  // namespace engine

namespace tb {

class CardAtlas;
class CardChecker;
struct CardBingo;
class GameCardsView;
class QuadBatch;

class GameCard : public engine::Behaviour {
 public:
  // ---- Types (the squares themselves are a CardGrid)
  static constexpr int NUMBER_COUNT_X = CardGrid::NUMBER_COUNT_X;
  static constexpr int NUMBER_COUNT_Y = CardGrid::NUMBER_COUNT_Y;
  static constexpr int NUMBER_COUNT = CardGrid::NUMBER_COUNT;
  static constexpr int FREE_SQUARE_INDEX = CardGrid::FREE_SQUARE_INDEX;

  enum class eCardMode : int32_t { Normal = 0, Blackout = 1, Full = 2, Finished = 3 };
  using eDecal = CardGrid::eDecal;
  using eSpecial = CardGrid::eSpecial;
  using CardNumber = CardGrid::CardNumber;
  using DecalFind = CardGrid::DecalFind;
  using Numbers = CardGrid::Numbers;

  // What a square shows beyond its number: the daub mark and the special's object.
  struct SquareLook {
    engine::Handle<engine::MeshRenderer> DaubMesh;  // the daub mark, once one exists
    engine::Handle<engine::GameObject> SpecialObj;  // the special's object, while it exists
    std::shared_ptr<engine::Material> DaubMat;      // material outside the fire look

    // Remembers the mark's current material unless it is the fire one, so that the fire look
    // can be undone. Call whenever the mark gets a new material.
    void BackupDaubMat(const GameCard& card);
  };

  // One moving object of a spreading daub (blob, bomb, fire): the square it flies to, its offset
  // from its start to that square (card space), and its objects.
  struct Target {
    engine::Vec3 target{0.0f};
    engine::Vec3 dpos{0.0f};
    engine::Handle<engine::GameObject> transform;
    engine::Handle<engine::GameObject> explosion;  // daubs away only
    Target() = default;
    explicit Target(const engine::Vec3& square) : target(square) {}
  };

  // How long the ice sits on a card.
  static constexpr float kIceCardTime = 12.1f;

  using Callback = std::function<void()>;
  // Pools live with the round's host; naming them by member keeps a running effect safe when the
  // host goes first.
  using PoolRef = engine::ObjectPool CardRoundAssets::*;

  GameCard();
  ~GameCard() override;

  // ---- Scene fields (set on the card template; all optional) -----------------------------------
  // [0] normal, [1..3] first/second/third ready bingo, [4] blackout, [5] awarded bingo, [6] fire.
  std::vector<std::shared_ptr<engine::Material>> DaubMaterials;
  // [0..2] BingoReadyText for the first/second/third bingo, [3] its fire look.
  std::vector<std::shared_ptr<engine::Material>> BingoTextMaterials;
  // [0..2] edge colour per bingo, [3] full card, [4] full card in the fire look.
  std::vector<engine::Color> BingoColours;
  std::shared_ptr<engine::Material> NumbersMaterial;  // also draws the decals
  std::shared_ptr<engine::Material> FireNumbersMaterial;
  std::shared_ptr<engine::Material> BlackoutTextMaterial;
  std::shared_ptr<engine::Material> BlackoutWhiteTextMaterial;
  engine::Handle<engine::Text> BingoReadyText;
  engine::Handle<engine::Text> BlackoutReadyText;
  engine::Handle<engine::MeshRenderer> CardFront;
  engine::Handle<engine::MeshRenderer> CardBack;
  // [1] is used in blackout mode.
  std::vector<std::shared_ptr<engine::Texture>> CardFrontTextures;
  std::vector<std::shared_ptr<engine::Texture>> CardBackTextures;
  // Edge highlights (shown while a bingo or the blackout is ready); "_Color" is set on them.
  engine::Handle<engine::MeshRenderer> CardEdge;
  engine::Handle<engine::MeshRenderer> FireCardEdge;
  engine::Handle<engine::GameObject> DaubHint;
  // Says what the shadow card's picture on this card is; shown with it (SpawnShadowCard).
  engine::Handle<engine::GameObject> ShadowCardCaption;
  engine::Handle<engine::GameObject> NormalCard;
  engine::Handle<engine::GameObject> FireCard;
  // One quad per square, the square's index as id.
  engine::Handle<QuadBatch> NumbersBatch;
  engine::Handle<QuadBatch> DecalsBatch;

  // ---- Run-time state ---------------------------------------------------------------------------
  CardGrid& Grid() { return _Grid; }
  const CardGrid& Grid() const { return _Grid; }
  // Per square, index order.
  std::array<SquareLook, NUMBER_COUNT> Looks{};
  // Bingos shown as ready in normal mode; picks the colours of the next one.
  int32_t BingoCount = 0;
  eCardMode CardMode = eCardMode::Normal;
  // True while the card's bingo award runs: taps are ignored and powerups refused meanwhile.
  bool Locked = false;
  bool FireCardsEnabled = false;
  std::shared_ptr<const CardAtlas> Symbols;
  std::shared_ptr<const CardAtlas> FireSymbols;
  // Where the card comes to rest after dropping onto the table.
  engine::Vec3 LandingPosition{0.0f};
  bool Landed = false;

  tb::CardChecker& GetCardChecker() { return *_CardChecker; }
  const tb::CardChecker& GetCardChecker() const { return *_CardChecker; }
  // The card's hit area (looked up on the card's object on first use, again once it is gone).
  engine::Collider* GetCollider();
  void SetCollider(engine::Collider* collider);
  // The round this card is played in and the table it lies on, handed over when the card is
  // dealt. Null for a card outside a round.
  CardRoundHost* GetRoundHost() const { return _Host.Get(); }
  void SetRoundHost(CardHostHandle host) { _Host = host; }
  const CardHostHandle& RoundHostHandle() const { return _Host; }
  tb::GameCardsView* GetGameCardsView() const;
  void SetGameCardsView(tb::GameCardsView* view);

  // ---- Setup and geometry ----------------------------------------------------------------------
  void Init(std::shared_ptr<const CardAtlas> symbols, std::shared_ptr<const CardAtlas> fire_symbols,
            const Numbers& numbers);
  // New numbers in index order (daub flags reset, 0 = the free square), or null to redraw the
  // current numbers in the current look.
  void SetNumbers(const Numbers* numbers);
  // One square gets a new number and its quad is redrawn; its daub flag stays.
  // `redraw` false leaves the numbers mesh for the caller to update once after many changes.
  void ChangeNumber(int x, int y, int number, bool redraw = true);

  // Grid position of a ray hit on a card's collider (values outside 0..4 are off the card).
  static engine::Vec3 RayToGridPos(const engine::RaycastHit& hit);
  // Centre of a square in the card's local space / in world space.
  engine::Vec3 GridToLocal(const engine::Vec3& grid_pos);
  engine::Vec3 GridToWorld(const engine::Vec3& grid_pos);

  // ---- Queries (on the grid) ------------------------------------------------------------------
  bool IsDaubed(int x, int y) const { return _Grid.IsDaubed(x, y); }
  // Sets the daub flag only (effects that reserve a square before paying it).
  void Daub(int x, int y) { _Grid.Daub(x, y); }
  bool IsNumberPresentAndAvailable(int number) const {
    return _Grid.IsNumberPresentAndAvailable(number);
  }
  bool IsNumberPresentAndAvailable(engine::Vec3& grid_pos, int number) const {
    return _Grid.IsNumberPresentAndAvailable(grid_pos, number);
  }
  bool GetGridPosOfAvailableNumber(engine::Vec3& grid_pos, int number) const {
    return _Grid.GetGridPosOfAvailableNumber(grid_pos, number);
  }
  bool IsCardFull() const { return _Grid.IsCardFull(); }
  std::optional<DecalFind> GetRandomDecalIndex(eDecal decal) const {
    return _Grid.GetRandomDecalIndex(decal);
  }
  std::optional<engine::Vec3> GetRandomDaubIndex() const { return _Grid.GetRandomDaubIndex(); }

  // ---- Daubing ----------------------------------------------------------------------------------
  // Daubs one square (the caller has checked it is open) and pays its decal, experience and
  // special; records bingos in normal mode.
  void DaubNumber(const engine::Vec3& grid_pos, bool award_xp, bool daub_anim,
                  bool ignore_specials);
  // DaubNumber with experience and animation on every open square, rows then columns.
  void DaubAllAvailableNumbers(bool ignore_specials);

  // ---- Decorations ------------------------------------------------------------------------------
  // pos < 0: each decal on a random square (skipped when none); pos >= 0: on square pos.
  void SetDecals(const std::vector<eDecal>& decals, bool add, int pos);
  // Sets the square's decal and its quad; the decals mesh is not rebuilt here.
  void AddDecal(const engine::Vec3& grid_pos, eDecal decal, bool update);
  void RemoveDecal(int x, int y);
  void AddSpecial(const engine::Vec3& grid_pos, eSpecial special);
  // Rebuilds the decals mesh after AddDecal calls.
  void UpdateDecalsMesh();

  void ShowDaubHint(int number);
  void HideDaubHint();
  bool IsDaubHintVisible() const;

  void SetBlackoutMode();
  void SetFullMode();
  void StartFireMode();
  void StopFireMode();

  // The shadow card's image on this card (normal round) or over it (bonus round).
  void SpawnShadowCard(engine::GameObject& image);
  void SpawnBonusShadowCard(engine::GameObject& image);

  // ---- Timed effects on a square (sequences run on the card; they end with it) ---------------
  // The daub mark; daub_type indexes DaubMaterials (0 normal, 4 blackout).
  engine::CoroutineId SpawnDaub(const engine::Prefab& prefab, const engine::Vec3& grid_pos,
                                int daub_type, bool daub_anim);
  engine::CoroutineId SpawnPowerupDaubAnim(PoolRef pool, const engine::Vec3& grid_pos,
                                           float duration, Callback done_callback = {});
  // Flies a star from the square to the HUD star icon (0.5 s); duration has no effect.
  engine::CoroutineId SpawnStarDaubAnim(PoolRef pool, const engine::Vec3& grid_pos,
                                        float duration = 0, Callback done_callback = {});
  engine::CoroutineId SpawnBonusLetterDaubAnim(eDecal which, const engine::Vec3& grid_pos,
                                               float duration, Callback done_callback = {});
  engine::CoroutineId SpawnPowerupAnim(const engine::Prefab& prefab, float duration,
                                       const engine::Vec3& grid_pos, const engine::Vec3& offset,
                                       Callback done_callback = {});
  // The same with an instance from one of the host's pools, handed back when it is done.
  engine::CoroutineId SpawnPowerupAnim(PoolRef pool, float duration, const engine::Vec3& grid_pos,
                                       const engine::Vec3& offset, Callback done_callback = {});
  // Riser texts "+<n>XP" and "+<n>COINS".
  void SpawnXP(const engine::Vec3& grid_pos, int xp);
  void SpawnCoins(const engine::Vec3& grid_pos, int count);

  // ---- Bingo award ------------------------------------------------------------------------------
  // Shows a bingo as ready (null: nothing).
  void SetInBingo(const CardBingo* bingo, bool play_audio);
  // Marks a bingo awarded and repaints its squares.
  void ClearBingo(CardBingo& bingo);
  // Awards every pending bingo (a timed sequence; nothing at all in blackout mode).
  void AwardBingos(Callback done_callback = {});
  // Awards the blackout (nothing outside play). done_callback only runs when this ends the round.
  void AwardBlackoutBingo(Callback done_callback = {});
  void ShowBlackoutBingoReady(bool show);
  void ActivateInstantBingo(const engine::Vec3& grid_pos, bool award);
  void ActivateInstantBlackoutBingo(const engine::Vec3& grid_pos, bool award);

  // ---- Powerup effects on this card ------------------------------------------------------------
  // Free daubs that start at a tapped open square and spread to random open squares. Their
  // squares are reserved at once and pay (through DaubNumber) at the end; done_callback then.
  // Blob: the square and one more after 0.5 s. Bomb: 1 s fuse, then two bomblets. Fire: the
  // square at once, two flames to others, 1 s more.
  engine::CoroutineId SpawnBlobDaub(const engine::Vec3& grid_pos, Callback done_callback = {});
  engine::CoroutineId SpawnDaubsAway(const engine::Vec3& grid_pos, Callback done_callback = {});
  engine::CoroutineId SpawnFireDaub(const engine::Vec3& grid_pos, Callback done_callback = {});
  // The tsunami: the daubs of every row move as far right as they can (the free square and the
  // squares of the pending bingo stay); squares left behind get new uncalled numbers, or a shell
  // that daubs them again after 1 s when their column has none left. Nothing outside play.
  void PushAllDaubsRight();
  engine::CoroutineId SpawnTsunamiShell(const engine::Vec3& grid_pos, Callback done_callback = {});
  // Every open square without a decal or special becomes a coin square (no animation, no sound).
  void FillWithCoins(Callback done_callback = {});
  // The frost over the card for kIceCardTime.
  void IceCard();

  // ---- Helpers for others ----------------------------------------------------------------------
  static int IndexOf(const engine::Vec3& grid_pos) { return CardGrid::IndexOf(grid_pos); }
  static bool IsOnCard(const engine::Vec3& grid_pos) { return CardGrid::IsOnCard(grid_pos); }
  CardNumber& At(int x, int y) { return _Grid.At(x, y); }
  const CardNumber& At(int x, int y) const { return _Grid.At(x, y); }
  SquareLook& Look(int x, int y) { return Looks[static_cast<size_t>(x + NUMBER_COUNT_X * y)]; }
  const SquareLook& Look(int x, int y) const {
    return Looks[static_cast<size_t>(x + NUMBER_COUNT_X * y)];
  }

 protected:
  void Start() override;
  void FixedUpdate() override;

 private:
  engine::Coroutine SpawnDaubSequence(engine::Prefab prefab, engine::Vec3 grid_pos, int daub_type,
                                      bool daub_anim);
  engine::Coroutine SpawnPooledAnimSequence(PoolRef pool, float duration, engine::Vec3 grid_pos,
                                            engine::Vec3 offset, const char* name,
                                            Callback done_callback);
  engine::Coroutine SpawnStarDaubAnimSequence(PoolRef pool, engine::Vec3 grid_pos,
                                              Callback done_callback);
  engine::Coroutine SpawnBonusLetterDaubAnimSequence(eDecal which, float duration,
                                                     Callback done_callback);
  engine::Coroutine SpawnPowerupAnimSequence(engine::Prefab prefab, float duration,
                                             engine::Vec3 grid_pos, engine::Vec3 offset,
                                             Callback done_callback);
  engine::Coroutine AwardBingosSequence(Callback done_callback);
  engine::Coroutine AwardBlackoutBingoSequence(Callback done_callback);
  engine::Coroutine SpawnBlobDaubSequence(engine::Vec3 tapped, Callback done_callback);
  engine::Coroutine SpawnDaubsAwaySequence(engine::Vec3 tapped, Callback done_callback);
  engine::Coroutine SpawnFireDaubSequence(engine::Vec3 tapped, Callback done_callback);
  engine::Coroutine SpawnTsunamiShellSequence(engine::Vec3 square, Callback done_callback);
  // 0, 1 or 2 random open squares for the spreading daubs; the first is reserved before the
  // second is chosen, so they differ.
  std::vector<Target> PickTargets();
  // Removes a square's daub mark and special object (the tsunami takes its daub away).
  void ClearDaubMark(SquareLook& square);

  // Quad corners of a sprite centred on a square, half-size factor `factor`.
  bool BuildQuad(const CardAtlas& atlas, int sprite_index, int square, float factor,
                 std::array<engine::Vec3, 4>& verts, std::array<engine::Vec2, 4>& uvs);
  void BuildNumberQuad(int square, bool replace);
  // A daub mark's new material, remembered and then overridden by the fire look.
  void PaintDaub(SquareLook& square, const std::shared_ptr<engine::Material>& material);
  void PayDecal(const engine::Vec3& grid_pos, eDecal decal);
  void ShowObject(const engine::Handle<engine::GameObject>& obj, bool show);
  void ShowComponentObject(engine::Component* component, bool show);
  bool IsTextShown(const engine::Handle<engine::Text>& text) const;
  std::shared_ptr<engine::Material> DaubMaterial(int index) const;

  CardGrid _Grid;
  std::unique_ptr<tb::CardChecker> _CardChecker;
  engine::Handle<engine::Collider> _Collider;
  CardHostHandle _Host;
  engine::Handle<tb::GameCardsView> _GameCardsView;
  bool _DecalsAllocated = false;
  int _DecalQuads = 0;
};

}  // namespace tb
