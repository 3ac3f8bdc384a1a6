/*
 * Runs a bingo card in play: it drops onto the table, takes daubs, pays for them and plays the
 * awards. DaubNumber is the centre of it: it pays the decal and XP, sets the flag in the grid,
 * asks the checker for new lines in normal mode and then sets off the square's special, which can
 * daub further squares through the same method. Awards run as coroutines over several frames, so
 * after waiting they check again what may have changed. CardMode becomes Finished when a blackout
 * is paid, which blocks a second payment.
 */
#include "cards/GameCard.h"
#include "cards/GameCardParts.h"

#include <cmath>
#include <string>
#include <utility>

#include "cards/CardAtlas.h"
#include "cards/CardChecker.h"
#include "cards/CardUtils.h"
#include "cards/GameCardsView.h"
#include "catalogue/PowerupsManager.h"
#include "catalogue/SoundIds.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/Render.h"
#include "engine/Time.h"
#include "engine/UI.h"
#include "root/Rarevu.h"
#include "root/StaticNames.h"
#include "util/QuadBatch.h"
#include "util/RiserController.h"

namespace tb {

using engine::Vec2;
using engine::Vec3;

using namespace card_parts;  // NOLINT: the card's own helpers

// ---- CardNumber -------------------------------------------------------------------------------

void GameCard::SquareLook::BackupDaubMat(const GameCard& card) {
  const std::shared_ptr<engine::Material> fire = card.DaubMaterial(6);
  engine::MeshRenderer* mesh = DaubMesh.Get();
  if (!mesh) return;
  // With no fire material there is nothing to tell apart: always remember.
  if (fire && DaubMat == fire) return;
  DaubMat = mesh->sharedMaterial();
}

// ---- Construction and lookups -------------------------------------------------------------------

GameCard::GameCard() : _CardChecker(std::make_unique<tb::CardChecker>()) {}

GameCard::~GameCard() = default;

engine::Collider* GameCard::GetCollider() {
  // The handle caches the collider, the card's own before one of a child, and the search is
  // repeated while the handle is empty.
  if (!_Collider) {
    engine::Collider* c = gameObject().GetComponent<engine::Collider>();
    if (!c) c = gameObject().GetComponentInChildren<engine::Collider>(true);
    _Collider = c;
  }
  return _Collider.Get();
}

void GameCard::SetCollider(engine::Collider* collider) { _Collider = collider; }

GameCardsView* GameCard::GetGameCardsView() const { return _GameCardsView.Get(); }

void GameCard::SetGameCardsView(GameCardsView* view) { _GameCardsView = view; }

std::shared_ptr<engine::Material> GameCard::DaubMaterial(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= DaubMaterials.size()) return nullptr;
  return DaubMaterials[static_cast<size_t>(index)];
}

// ---- Small helpers ------------------------------------------------------------------------------

void GameCard::ShowObject(const engine::Handle<engine::GameObject>& obj, bool show) {
  if (engine::GameObject* o = obj.Get()) o->SetActive(show);
}

void GameCard::ShowComponentObject(engine::Component* component, bool show) {
  if (component) component->gameObject().SetActive(show);
}

bool GameCard::IsTextShown(const engine::Handle<engine::Text>& text) const {
  const engine::Text* t = text.Get();
  return t && t->gameObject().activeSelf();
}

// ---- Daubing ------------------------------------------------------------------------------------

void GameCard::PayDecal(const Vec3& square, eDecal decal) {
  CardRoundHost* host = GetRoundHost();
  switch (decal) {
    case eDecal::Coin: {
      SpawnPowerupDaubAnim(&CardRoundAssets::CoinDaubAnimsPool, square, 2.0f);
      // The value is read once, so SpawnCoins and the payment get the same amount.
      const int n = PowerupsManager::GetCoinValues(CurrentRoom());
      SpawnCoins(square, n);
      if (host) host->PayCoins(n);
      Tally().CoinSquares += 1;
      PlaySoundOn(GetRoundHost(), Sfx::SFX_COIN_SQUARE_DAUB, Sfx::CHANNEL_COIN_COLLECT);
      break;
    }
    case eDecal::Chest:
      SpawnPowerupDaubAnim(&CardRoundAssets::ChestDaubAnimsPool, square, 2.0f);
      if (host) host->PayChests(1);
      PlaySoundOn(GetRoundHost(), Sfx::SFX_CHEST_SQUARE_DAUB, Sfx::CHANNEL_CHEST_COLLECT);
      break;
    case eDecal::Star:
      SpawnStarDaubAnim(&CardRoundAssets::StarDaubAnimsPool, square);
      if (host) host->PayStars(1);
      PlaySoundOn(GetRoundHost(), Sfx::SFX_SUPERSTAR, Sfx::CHANNEL_STAR_COLLECT);
      break;
    case eDecal::Bonus_B:
    case eDecal::Bonus_O:
    case eDecal::Bonus_N:
    case eDecal::Bonus_U:
    case eDecal::Bonus_S:
      SpawnBonusLetterDaubAnim(decal, square, 1.2f);
      Tally().BonusLettersCollected += 1;
      PlaySoundOn(GetRoundHost(), Sfx::SFX_BONUS_LETTER_POP);
      break;
    default:
      return;  // None, Bonus and Instant pay nothing
  }
  // The picture goes, the decal value stays on the square.
  if (QuadBatch* batch = DecalsBatch.Get()) {
    // The batch is addressed by square index, so its quads must be in grid order.
    batch->HideQuad(IndexOf(square));
    batch->UpdateMesh();
  }
}

void GameCard::DaubNumber(const Vec3& grid_pos, bool award_xp, bool daub_anim,
                          bool ignore_specials) {
  if (!IsOnCard(grid_pos)) return;
  const Vec3 square = Square(static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  CardNumber& cell = At(static_cast<int>(square.x), static_cast<int>(square.y));
  const int daubType = CardMode == eCardMode::Normal ? 0 : 4;
  // Copied before anything runs, because the steps below change the square and may daub others;
  // the later tests need the values it had when it was hit.
  const int number = cell.Number;
  const eDecal decal = cell.Decal;
  const eSpecial special = cell.Special;
  SquareLook& look = Look(static_cast<int>(square.x), static_cast<int>(square.y));
  const engine::Handle<engine::GameObject> specialObj = look.SpecialObj;

  PayDecal(square, decal);

  CardRoundHost* host = GetRoundHost();
  if (award_xp) {
    const int n = PowerupsManager::GetXPValue(CurrentRoom());
    SpawnXP(square, n);
    if (host) host->PayXP(n);
  }

  SpawnDaub(host ? host->Assets().DaubPrefab : engine::Prefab(), square, daubType, daub_anim);

  // Must precede AddBingos and IsCardFull, which read the flag: without it, the line just finished
  // would still count as open.
  cell.Daubed = true;
  RoundData& tally = Tally();
  tally.Daubs += 1;
  GameCardsView* view = GetGameCardsView();
  // A card without a view counts as having no hints visible.
  if (!view || !view->AreDaubHintsVisible()) tally.PreHintDaubs += 1;

  if (CardMode == eCardMode::Normal) {
    const bool hadPending = _CardChecker->HasPendingBingos();
    // A new line is shown at once if none was waiting before. Otherwise it stays pending in the
    // checker until AwardBingosSequence presents the waiting lines one after another.
    if (_CardChecker->AddBingos(_Grid, square) && !hadPending) {
      SetInBingo(_CardChecker->GetFirstPendingBingo(), true);
    }
  } else if (IsCardFull()) {
    SetFullMode();
  }

  const std::optional<int> called = host ? host->CalledNumber() : std::nullopt;
  if (called && number == *called && IsDaubHintVisible()) HideDaubHint();

  if (special == eSpecial::None || ignore_specials) return;
  engine::GameObject::Destroy(specialObj.Get());
  look.SpecialObj.Reset();
  // Cleared before the activation, so the square cannot set off its special a second time.
  cell.Special = eSpecial::None;
  if (special == eSpecial::InstantBlackout) {
    ActivateInstantBlackoutBingo(square, true);
  } else if (CardMode == eCardMode::Blackout) {
    // In blackout mode an instant bingo fills the whole card. Passing true keeps the specials on
    // those squares from starting chains of their own.
    DaubAllAvailableNumbers(true);
    SetBlackoutMode();
    SetFullMode();
    AwardBlackoutBingo();
  } else {
    ActivateInstantBingo(square, true);
  }
}

void GameCard::DaubAllAvailableNumbers(bool ignore_specials) {
  for (int y = 0; y < NUMBER_COUNT_Y; ++y) {
    for (int x = 0; x < NUMBER_COUNT_X; ++x) {
      // The flag is read anew for each square, since a special set off by an earlier daub may
      // already have covered it.
      if (!At(x, y).Daubed) DaubNumber(Square(x, y), true, true, ignore_specials);
    }
  }
}

// ---- Lifecycle ----------------------------------------------------------------------------------

void GameCard::Start() {
  ShowComponentObject(CardEdge.Get(), false);
  ShowComponentObject(FireCardEdge.Get(), false);
  const Vec3 p = transform().position();
  // Just the height is left to fall: x and z are put in place here, and FixedUpdate lowers y.
  transform().SetPosition(Vec3(LandingPosition.x, p.y, LandingPosition.z));
  for (int i = 0; i < NUMBER_COUNT; ++i) _Grid.CardNumbers[static_cast<size_t>(i)].Index = i;
}

void GameCard::FixedUpdate() {
  if (Landed) return;
  Vec3 p = transform().position();
  if (p.y <= LandingPosition.y) return;  // at or below: never moves, never flops
  p.y -= kDropSpeed * engine::Time::fixedDeltaTime();
  // A step can carry the card past its place, so it is set exactly on LandingPosition; Landed then
  // ends the fall and keeps the flop sound to one play.
  if (p.y <= LandingPosition.y) {
    transform().SetPosition(LandingPosition);
    Landed = true;
    PlaySoundOn(GetRoundHost(), Sfx::SFX_CARD_FLOP);
  } else {
    transform().SetPosition(p);
  }
}

// ---- Bingo award --------------------------------------------------------------------------------

void GameCard::SetInBingo(const CardBingo* bingo, bool play_audio) {
  if (!bingo) return;
  if (play_audio) PlaySoundOn(GetRoundHost(), Sfx::SFX_BINGO_READY);
  ShowComponentObject(CardEdge.Get(), true);
  ShowComponentObject(FireCardEdge.Get(), true);
  // Outside normal mode the call stops at the sound and the edges, without raising BingoCount.
  if (CardMode != eCardMode::Normal) return;
  // Raised first and then used as the index: the second bingo paints its squares with daub
  // material 2, while its text and edge colour use entry 2 - 1 = 1.
  BingoCount += 1;
  const auto material = DaubMaterial(BingoCount);
  for (const CardNumber& n : bingo->Numbers) {
    if (n.Index < 0 || n.Index >= NUMBER_COUNT) continue;
    PaintDaub(Looks[static_cast<size_t>(n.Index)], material);
  }
  // Fire cards use text entry 3 whatever the count. If the list is too short for the entry, the
  // text keeps the material it has.
  const size_t look = static_cast<size_t>(FireCardsEnabled ? 3 : BingoCount - 1);
  if (engine::Text* text = BingoReadyText.Get()) {
    if (look < BingoTextMaterials.size()) text->SetMaterial(BingoTextMaterials[look]);
    text->gameObject().SetActive(true);
  }
  const size_t colour = static_cast<size_t>(BingoCount - 1);
  if (engine::MeshRenderer* edge = CardEdge.Get(); edge && colour < BingoColours.size()) {
    edge->material().SetColor("_Color", BingoColours[colour]);
  }
}

// Repaints the line's daubs with material 5 and hides the bingo signs, but leaves the tally and
// the round time to the caller.
void GameCard::ClearBingo(CardBingo& bingo) {
  ShowComponentObject(CardEdge.Get(), false);
  ShowComponentObject(FireCardEdge.Get(), false);
  const auto material = DaubMaterial(5);
  for (const CardNumber& n : bingo.Numbers) {
    if (n.Index < 0 || n.Index >= NUMBER_COUNT) continue;
    PaintDaub(Looks[static_cast<size_t>(n.Index)], material);
  }
  bingo.Cleared = true;
  if (engine::Text* text = BingoReadyText.Get()) text->gameObject().SetActive(false);
}

void GameCard::AwardBingos(Callback done_callback) {
  // Nothing is started in blackout mode, and done_callback is then not called.
  if (CardMode == eCardMode::Blackout) return;
  StartCoroutine(AwardBingosSequence(std::move(done_callback)));
}

engine::Coroutine GameCard::AwardBingosSequence(Callback done_callback) {
  Locked = true;
  // The pending bingos are listed up front; one recorded while the sequence runs is not in this
  // list. The pointers survive the adding and removing of other entries because Bingos is a
  // std::list.
  std::vector<CardBingo*> pending;
  for (CardBingo& b : _CardChecker->Bingos) {
    if (!b.Cleared) pending.push_back(&b);
  }
  for (size_t t = 0; t < pending.size(); ++t) {
    CardBingo* bingo = pending[t];
    // Only a tsunami removes bingos, and powerups wait for locked cards; stay safe regardless.
    if (!_CardChecker->Contains(bingo) || bingo->Cleared) continue;
    CardRoundHost* host = GetRoundHost();
    if (host) host->ForcePlayVoice(Sfx::SFX_BINGO, Sfx::CHANNEL_BINGO);
    if (host) host->AddRoundTime(CardRoundHost::BINGO_AWARD_TIME);
    engine::Handle<engine::GameObject> bingoText = host ? host->Assets().BingoText : nullptr;
    if (engine::GameObject* text = bingoText.Get()) {
      text->transform().SetLocalScale(transform().localScale() * Vec3(258, 77, 20));
      text->transform().SetRotation(transform().rotation());
      // Half a unit along the card's own negative z axis, so the offset follows the card's
      // rotation.
      text->transform().SetPosition(transform().position() -
                                    transform().rotation() * Vec3(0, 0, 0.5f));
      text->SetActive(true);
    }
    // The y and z angles are read once: read back mid-turn, Euler angles flip past 90 degrees.
    const Vec3 euler = transform().localEulerAngles();
    // The first frame shows angle 0 and each later one adds speed times frame time. The loop ends
    // once the angle reaches kSpinAngle, and that last value is not shown.
    float angle = 0;
    do {
      transform().SetLocalRotation(engine::QuatFromEuler(Vec3(angle, euler.y, euler.z)));
      angle += kSpinSpeed * engine::Time::deltaTime();
      co_await engine::NextFrame();
    } while (angle < kSpinAngle);
    transform().SetLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    ShowObject(bingoText, false);
    // Counted once even if another award (an instant special) reached it meanwhile.
    if (_CardChecker->Contains(bingo) && !bingo->Cleared) {
      ClearBingo(*bingo);
      RoundData& tally = Tally();
      tally.Bingos += 1;
      if (bingo->IsUsingFreeSpace()) tally.FreeLoader = true;
    }
    if (t + 1 < pending.size()) {
      // ClearBingo has just hidden the edges, so the next bingo has to be shown after it; false
      // leaves out the ready sound.
      CardBingo* next = pending[t + 1];
      if (_CardChecker->Contains(next)) SetInBingo(next, false);
      co_await engine::WaitForSeconds(1.0f);
    }
  }
  // Both flags are judged after the loop, when tally.Bingos includes the lines just awarded.
  RoundData& tally = Tally();
  if (tally.CalledBalls <= 4) tally.BubbleBreaker = true;
  if (tally.CalledBalls <= 14 && tally.Bingos >= 4) tally.SpeedDemon = true;
  // A chained instant blackout may have finished the card meanwhile; a finished card stays so.
  if (BingoCount >= 3 && CardMode != eCardMode::Finished) {
    SetBlackoutMode();
    co_await engine::WaitForSeconds(1.0f);
  }
  // Tested after the wait above, so it goes by the state the card has then.
  if (IsCardFull() && CardMode != eCardMode::Finished) {
    SetFullMode();
    AwardBlackoutBingo();
  }
  // The callback runs while the card is still locked.
  if (done_callback) done_callback();
  Locked = false;
}

void GameCard::AwardBlackoutBingo(Callback done_callback) {
  CardRoundHost* host = GetRoundHost();
  if (!host || !host->InPlay()) return;
  if (CardMode == eCardMode::Finished) return;  // a blackout is paid once
  StartCoroutine(AwardBlackoutBingoSequence(std::move(done_callback)));
}

engine::Coroutine GameCard::AwardBlackoutBingoSequence(Callback done_callback) {
  // A copy of the handle is kept across the wait; it reads empty if the host is gone by then.
  const CardHostHandle owner = _Host;
  if (!owner || !owner->InPlay()) co_return;
  owner->AddRoundTime(CardRoundHost::BLACKOUT_BINGO_AWARD_TIME);
  // Set before the wait, so another award asked for during those two seconds is turned away.
  CardMode = eCardMode::Finished;
  owner->ForcePlayVoice(Sfx::SFX_BLACKOUT_BINGO, Sfx::CHANNEL_BINGO);
  if (FireCardsEnabled) StopFireMode();
  Tally().Blackouts += 1;
  if (engine::GameObject* anim =
          owner->Assets().BlackoutBingoAnimPrefab.Instantiate(&transform())) {
    Place(*anim, Vec3(0, 0, -35), 100.0f, "blackout");
  }
  co_await engine::WaitForSeconds(2.0f);

  // The round ends even if its play state stopped being current meanwhile.
  if (!owner) co_return;
  GameCardsView* view = GetGameCardsView();
  if (!view) co_return;
  if (view->CardCount == 10) {
    const int finished = view->CountCardsFinished();
    // Several cards can read the same count: if the fourth finishes at 0 s and the fifth at 1 s,
    // both read 5 after their two-second waits. The view's flags keep the effect and its tally to
    // one.
    if (finished == 10 && !view->UltraBlackoutActvated) {
      view->UltraBlackout();
      Tally().UltraBlackouts += 1;
      view->UltraBlackoutActvated = true;
    } else if (finished == 5 && !view->MegaBlackoutActvated) {
      view->MegaBlackout();
      Tally().MegaBlackouts += 1;
      view->MegaBlackoutActvated = true;
    }
  }
  // Each card asks this after its own wait, and done_callback is not called while another card is
  // still unfinished.
  if (view->AreAllCardsFinished()) {
    owner->EndRound(true);
    if (done_callback) done_callback();
  }
}

void GameCard::ShowBlackoutBingoReady(bool show) {
  if (engine::Text* text = BlackoutReadyText.Get()) {
    text->gameObject().SetActive(show);
    if (FireCardsEnabled) text->SetMaterial(BlackoutWhiteTextMaterial);
  }
  // Hidden for either value of show.
  if (engine::Text* text = BingoReadyText.Get()) text->gameObject().SetActive(false);
}

// Works in two passes: the first daubs the whole line with its specials held back, and the second
// sets them off. Each chained call takes open squares alone, so the chain ends when none are left.
void GameCard::ActivateInstantBingo(const Vec3& grid_pos, bool award) {
  const std::vector<Vec3> line =
      CardUtils::CreateBingo(_Grid, static_cast<int>(grid_pos.x), static_cast<int>(grid_pos.y));
  for (const Vec3& square : line) {
    if (!IsDaubed(static_cast<int>(square.x), static_cast<int>(square.y))) {
      DaubNumber(square, true, true, true);
    }
  }
  for (const Vec3& square : line) {
    const eSpecial special = At(static_cast<int>(square.x), static_cast<int>(square.y)).Special;
    // With the first special at (1, 0), column 1 is daubed; a special at (1, 3) then finds that
    // column complete and daubs the open squares of row 3.
    if (special == eSpecial::InstantBingo) {
      ActivateInstantBingo(square, false);
    } else if (special == eSpecial::InstantBlackout) {
      ActivateInstantBlackoutBingo(square, false);
    }
  }
  // Chained calls pass false, so the outermost call starts a single award sequence for the bingos
  // the whole chain recorded.
  if (award) {
    AwardBingos([this] {
      if (CardRoundHost* host = GetRoundHost()) host->CheckForNextBall();
    });
  }
}

void GameCard::ActivateInstantBlackoutBingo(const Vec3& /*grid_pos*/, bool /*award*/) {
  // Daubed in the card's current mode: in normal mode the lines this completes are still recorded,
  // within the checker's limit of three, and the loop below counts them.
  DaubAllAvailableNumbers(true);
  CardRoundHost* host = GetRoundHost();
  for (CardBingo& bingo : _CardChecker->Bingos) {
    // An award sequence already running skips entries cleared here, and this loop skips those it
    // has cleared, so a bingo is counted once.
    if (bingo.Cleared) continue;
    if (host) host->AddRoundTime(CardRoundHost::BINGO_AWARD_TIME);
    ClearBingo(bingo);
    Tally().Bingos += 1;
  }
  SetBlackoutMode();
  SetFullMode();
  AwardBlackoutBingo();
  if (host) host->CheckForNextBall();
}

}  // namespace tb
