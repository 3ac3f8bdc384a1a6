#pragma once
// GameCardsView: the table of 3 to 10 cards in front of the cannon. It deals and lays out the
// cards, decorates them at the start of the round (bonus letters, coin, chest and star squares,
// the shadow card), answers questions about all cards at once, runs the table-wide mega and ultra
// blackout animations, puts coins on the daubed squares for the bonus round and clears the table.
// It sits on the main camera's object next to the game controller and lives for one game scene.
// Its timed sequences are in GameCardsViewEffects.cpp.
//
// Index
//   Layout      CARD_SIZE_*, SpawnCards, SwapCards, positions
//   Decoration  SpawnShadowCard, SpawnBonusLetters, SpawnCoins, SpawnChests, SpawnStars, AddDecals
//   Daubing     DaubCard, DaubAllNumbers, daub hints
//   Queries     GetCard, AreAnyCardsLocked, AreAllCardsFinished, CountCardsFinished, ...
//   Sequences   ReverseBonusLetter, MegaBlackout, UltraBlackout, StartBonusRound, DestroyCards
//   Gold mine   SpawnGoldMine, DestroyGoldMine: the mine in the cards' place
//   Run tables  ShadowCardRG / ShadowCardBonusRG: which rounds of a run show a shadow card

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/GameCard.h"
#include "engine/Behaviour.h"
#include "engine/Coroutine.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"
#include "engine/Prefab.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
}  // namespace engine

namespace tb {

class CardAtlas;
class CardTableMine;

class GameCardsView : public engine::Behaviour {
 public:
  using Callback = std::function<void()>;
  using GO = engine::Handle<engine::GameObject>;

  // ---- Layout constants (card units; a card template is CARD_SIZE_X wide at scale 1)
  static constexpr float CARD_SIZE_X = 300.0f;
  static constexpr float CARD_SIZE_Y = 300.0f;
  static constexpr float CARD_SPACE_X = 0.0f;
  static constexpr float CARD_SPACE_Y = 0.0f;
  // Two rows of cards never grow beyond this scale.
  static constexpr float TWO_ROW_SCALE_CAP = 0.012f;
  static constexpr int SHADOW_CARD_LAYER = 8;
  static constexpr int kRunTableSize = 18;

  // ---- Scene references
  GO CardsHolder;  // parent of all card objects
  // Its rectangle's aspect ratio sizes the cards (the screen's when unset).
  engine::Handle<engine::Canvas> Canvas;
  engine::Prefab CardPrefab;

  // ---- State
  // The cards in deal order; the index here is the card's index everywhere.
  std::vector<engine::Handle<GameCard>> GameCards;
  // Normal and fire number sheets, given to every card (loaded before the first frame unless the
  // scene set them).
  std::shared_ptr<CardAtlas> CardSymbols;
  std::shared_ptr<CardAtlas> FireCardSymbols;
  float CardScale = 1.0f;
  int CardCount = 1;
  // Per bonus letter: its home in the HUD, and the offset from there to its square on a card.
  std::array<engine::Vec2, 5> BonusLetterPos{};
  std::array<engine::Vec2, 5> BonusDPos{};
  float BonusLetterScale = 1.0f;
  float BonusLetterDScale = 0.0f;
  // Where the bonus letters' flights between their HUD slots and the cards turn, in the letters'
  // own units (from the HUD's top-left corner): along the letters' row to x, down to y, then on
  // to the square, so a letter in flight passes beside and under the clock rather than over it.
  // None: straight flights.
  std::optional<engine::Vec2> BonusLetterTurn;
  // The collection item model shown on the shadow card.
  GO ShadowCardObject;
  // Each is set when that award is made (once per scene).
  bool MegaBlackoutActvated = false;
  bool UltraBlackoutActvated = false;
  // The gold mine while it is on the table.
  GO GoldMine;
  // Its controller (on the mine's root), or null when there is no mine.
  CardTableMine* GetGoldMineController() const;

  // ---- Shared by all tables of one run of the game (they carry on from round to round).
  static constexpr std::array<int, kRunTableSize> kShadowCardRGStart{0, 1, 0, 1, 0, 1, 1, 0, 0,
                                                                     1, 0, 1, 0, 1, 0, 0, 1, 1};
  static constexpr std::array<int, kRunTableSize> kShadowCardBonusRGStart{
      0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0};
  static constexpr int kShadowCardRGIndexStart = 0;
  static constexpr int kShadowCardRGBonusIndexStart = 6;
  static inline std::array<int, kRunTableSize> ShadowCardRG = kShadowCardRGStart;
  static inline std::array<int, kRunTableSize> ShadowCardBonusRG = kShadowCardBonusRGStart;
  static inline int ShadowCardRGIndex = kShadowCardRGIndexStart;
  static inline int ShadowCardRGBonusIndex = kShadowCardRGBonusIndexStart;
  // Puts the run tables back to their start values (game start; tests).
  static void ResetRunTables();

  GameCardsView();
  ~GameCardsView() override;

  // The round the table is played in (handed over by the round; empty outside one). The cards
  // dealt get it too.
  void SetRoundHost(CardHostHandle host);
  CardRoundHost* GetRoundHost() const { return _Host.Get(); }
  // The host's templates, pools and HUD pieces, or null.
  CardRoundAssets* Assets() const;

  // ---- Dealing and decorating (the round intro calls them in this order)
  // Lays out and deals `card_count` cards; each drops onto the table by itself.
  void SpawnCards(int card_count);
  // Maybe places the shadow card (decided by the run tables and a waiting second-chance item).
  void SpawnShadowCard(bool bonus);
  // Drops the five HUD letters onto random squares (a sequence of about 1 s).
  engine::CoroutineId SpawnBonusLetters();
  void SpawnCoins();
  void SpawnChests();
  // One star on 1 card (up to 7 cards), 2 cards (8) or 4 cards (9 or more), all different.
  void SpawnStars();
  // Every card gets the decals, each on a random square.
  void AddDecals(const std::vector<GameCard::eDecal>& decals);

  // ---- Daubing
  // Plays the daub sound and daubs the square with its animation and payout.
  void DaubCard(GameCard* card, const engine::Vec3& grid_pos, bool award_xp,
                Callback done_callback = {});
  // Every open square of card `which` (debug menu); nothing for a card that does not exist.
  void DaubAllNumbers(int which);

  // ---- Queries
  // The card at `index`, or nullptr.
  GameCard* GetCard(int index) const;
  int GetCardCount() const { return CardCount; }
  bool IsNumberPresentAndAvailable(int number) const;
  // Some card's award sequence is running.
  bool AreAnyCardsLocked() const;
  // True for an empty table.
  bool AreAllCardsFinished() const;
  int CountCardsFinished() const;
  // Cards whose BingoCount is at least `min`.
  int CountMinBingos(int min) const;
  // A random card with an open square, or nullptr when every card is full.
  GameCard* GetRandomNoneFullCard() const;
  // The shadow card's card was blacked out (sets RoundData.ShadowCardWon).
  bool WasShadowCardBlackedOut();

  // Every card shows the hint for the called number (only during play).
  void ShowDaubHints();
  void HideDaubHints();
  bool AreDaubHintsVisible() const;
  // Debug listing of the open squares: "card-column-row-number, " each; empty outside play.
  std::string TestDaubs();

  // ---- Table animations and the end of the round
  // Sends HUD bonus letter `which` (0..4) home from its card (about 0.5 s).
  engine::CoroutineId ReverseBonusLetter(int which);
  // Started by the blackout award: finished cards of the bottom row swap into the top row.
  engine::CoroutineId MegaBlackout();
  engine::CoroutineId UltraBlackout();
  void SwapCards(int first, int second);
  // Indices 0..4 whose card is not finished / indices 5..9 whose card is.
  std::vector<int> GetNoneFinishedCardsOnTopRow() const;
  std::vector<int> GetFinishedCardsOnBottomRow() const;
  std::vector<engine::Vec3> GetCardPositions(const std::vector<int>& indices) const;
  // Mean world position of all cards (the origin for an empty table).
  engine::Vec3 CalculateCentre() const;
  // A world point relative to the centre of the canvas, in canvas units.
  static engine::Vec2 WorldToCanvasPosition(const engine::Canvas& canvas,
                                            const engine::Camera& camera,
                                            const engine::Vec3& position);
  // Coins on every daubed square for the bonus round (only while it runs).
  void StartBonusRound();
  // Builds up to `count` of those coins ahead of StartBonusRound, put away until it takes them,
  // so the bonus round's first frame does not build one per daubed square (only while it runs).
  void PrebuildBonusCoins(int count);
  // Builds `count` cards while the scene loads, out of play under an inactive holder; SpawnCards
  // deals them before it builds any, so the intro's first frame builds no card.
  void PrebuildCards(int count);
  // The intro's stars land on this many of `cards` cards.
  static constexpr int StarCardCount(int cards) { return cards <= 7 ? 1 : (cards == 8 ? 2 : 4); }
  void DestroyCards();

  // ---- The gold mine
  // The mine templates are laid out for cards of this scale.
  static constexpr float kGoldMineCardScale = 0.0115f;
  // The mine stands this far (in its own units) below the centre of the cards.
  static constexpr float kGoldMineDrop = 0.85714287f;
  // Where the cards wait while the mine is up: far behind the camera's far plane.
  static constexpr float kCardsAsideDepth = 1000.0f;
  // Puts up the mine for the dealt card count (GoldMinePrefabs[CardCount - 3]) in the cards'
  // place; the cards step aside, out of sight, their own sequences running on. A mine already
  // up is replaced.
  void SpawnGoldMine();
  // Silences the mine and removes it; the cards come back.
  void DestroyGoldMine();
  bool AreCardsAside() const { return _CardsAside; }

  // ---- Effects on every card at once (powerups; each calls done_callback at its end)
  // total_daubs rounds of one random free daub per card (done_callback also after each daub).
  engine::CoroutineId DaubAllVisibleCards(int total_daubs, Callback done_callback = {});
  // Buffalo run across the table and daub up to 5 squares of the bottom row's cards.
  engine::CoroutineId StampedeCards(Callback done_callback = {});
  // The tsunami on every card, then kTsunamiTime.
  engine::CoroutineId PushAllDaubsRight(Callback done_callback = {});
  // Card after card: the coin rainbow over it and its plain open squares turned to coins.
  engine::CoroutineId CoinbowAllCards(Callback done_callback = {});
  // The ice on every card for kIceTime.
  engine::CoroutineId IceAllCards(Callback done_callback = {});
  // Every unfinished card shows its fire look for 15.5 s.
  engine::CoroutineId StartFireMode(Callback done_callback = {});

  static constexpr int kStampedeBuffalo = 20;
  static constexpr float kStampedeSpeed = 10.0f;
  static constexpr float kStampedeFinishX = 10.0f;
  // A buffalo this far is out of every view: it goes then, so the herd is not destroyed in
  // one frame at the end (the end destroys those still left).
  static constexpr float kStampedeGoneX = 2.0f * kStampedeFinishX;
  static constexpr float kFireModeTime = 15.5f;
  static constexpr float kTsunamiTime = 2.0f;
  static constexpr float kIceTime = 12.5f;
  static constexpr float kCoinbowAnimTime = 2.0f;
  static constexpr float kCoinbowTurnTime = 0.5f;  // from one card's rainbow to the next's

  // ---- Layout arithmetic (also used by the scene builders and tests)
  struct Layout {
    int TopCount = 0;     // cards 0 .. TopCount - 1
    int BottomCount = 0;  // cards TopCount .. n - 1
    float Scale = 1.0f;
    float Pitch = 0.0f;  // distance between neighbouring cards
    float TopHeight = 0.0f;
    float BottomHeight = 0.0f;
    // Landing position of card `index` (z 0).
    engine::Vec3 Landing(int index) const;
    // Where the card starts before it drops: a little above its landing position.
    engine::Vec3 Start(int index) const;
  };
  static Layout ComputeLayout(int card_count, float aspect);

 protected:
  void Awake() override;

 private:
  struct PlacedLetter {
    engine::Handle<GameCard> Card;
    engine::Vec3 Square{0.0f};
    int Which = 0;
  };

  void EnsureAtlases();
  float CanvasAspect() const;
  engine::GameObject* HUDLetter(int which);
  engine::Coroutine SpawnBonusLettersSequence();
  engine::Coroutine ReverseBonusLetterSequence(int which);
  engine::Coroutine ShadowCardSequence(bool bonus);
  engine::Coroutine MegaBlackoutSequence();
  engine::Coroutine UltraBlackoutSequence();
  engine::Coroutine DaubAllVisibleCardsSequence(int total_daubs, Callback done_callback);
  engine::Coroutine StampedeSequence(Callback done_callback);
  engine::Coroutine FireModeSequence(Callback done_callback);
  engine::Coroutine PushAllDaubsRightSequence(Callback done_callback);
  engine::Coroutine CoinbowSequence(Callback done_callback);
  engine::Coroutine CoinbowAnimSequence(engine::Vec3 position);
  engine::Coroutine IceSequence(Callback done_callback);
  static void SetLetterPose(engine::GameObject& letter, engine::Vec2 position, float scale);
  // Letter k's place at `d` (0 its slot, 1 its square) of its flight.
  engine::Vec2 LetterFlightPoint(size_t k, float d) const;
  // The shadow card image's colours ("_Color2" left alone when colour2 < 0) and depth.
  static void SetShadowLook(engine::GameObject* image, float colour, float colour2, float alpha,
                            float z);

  void PlaySound(int clip, int channel = -1, float delay = 0) const;
  void SetCardsAside(bool aside);

  CardHostHandle _Host;
  bool _CardsAside = false;
  std::vector<engine::Handle<engine::GameObject>> _PrebuiltBonusCoins;
  GO _PrebuiltCardsHolder;
  std::vector<engine::Handle<engine::GameObject>> _PrebuiltCards;
};

}  // namespace tb
