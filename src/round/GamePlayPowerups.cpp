// Using a powerup: its effect on the table, its sound, the inventory, the save and the meter's
// cooldown, and the effects that run for a while (coinbow, stampede, tsunami, ice, fire, instant
// bingo and blackout).
#include "cards/GameCard.h"
#include "cards/GameCardsView.h"
#include "catalogue/PowerupsManager.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/PowerupMeterController.h"

namespace tb {

namespace {

void ShowPowerupObject(const engine::Handle<engine::GameObject>& o, bool show) {
  if (engine::GameObject* obj = o.Get()) obj->SetActive(show);
}

}  // namespace

// Stores the level and passes it to the meter. The cap is only an upper one, so the -1 sent at the
// end of UsePowerup gets through unchanged, whereas a level above the maximum is cut to it. While
// the meter cools down the call changes nothing; a missing meter counts as not cooling.
void GamePlayState::SetPowerupLevel(int level) {
  GameController* gc = GetGameController();
  PowerupMeterController* meter = gc ? gc->PowerupMeterController.Get() : nullptr;
  if (meter && meter->IsCoolingDown()) return;
  PowerupLevel = std::min(level, PowerupMeterController::MaxPowerupLevel);
  if (meter) meter->UpdatePowerupLevel(PowerupLevel);
}

// Starts the effect, then takes the powerup from the inventory, records it, saves and sets the
// meter. The switch only starts the longer effects, so this bookkeeping is done while they are
// still running and does not wait for their callbacks.
void GamePlayState::UsePowerup(ePowerup powerup) {
  AudioManager& audio = AudioManager::Instance();
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  Rarevu& root = Rarevu::Instance();
  RoundData& tally = root.RoundData();
  audio.PlaySound(AudioManager::SFX_POWERUP_TRIGGER);

  // Shared by the five free-daub powerups, which differ only in the number of rounds. The
  // next-ball check is passed as a callback for the table to run, since the new daubs may have
  // changed what is left to do.
  auto freeDaubs = [this, view](int rounds) {
    if (view) view->DaubAllVisibleCards(rounds, [this] { CheckForNextBall(); });
  };
  switch (powerup) {
    case ePowerup::SingleDaub:
      freeDaubs(1);
      audio.PlaySound(AudioManager::SFX_FREE_DAUB);
      break;
    case ePowerup::CoinSquare:
      if (view) view->AddDecals({GameCard::eDecal::Coin});
      audio.PlaySound(AudioManager::SFX_COIN_SQUARE_DROP);
      break;
    case ePowerup::TreasureChests:
      if (view) view->AddDecals({GameCard::eDecal::Chest});
      // The sound is delayed by 0.7 s; -1 is the default channel, spelled out only to reach the
      // delay argument.
      audio.PlaySound(AudioManager::SFX_CHEST_DROP, -1, 0.7f);
      break;
    case ePowerup::DoubleXP:
      // The flag sits in the round's tally and nothing here clears it, so it outlasts the banner.
      tally.DoubleXPActive = true;
      if (gc) gc->SpawnUIAnim(gc->DoubleXPAnimPrefab, kPowerupBannerTime, engine::Vec3(0.0f));
      audio.PlaySound(AudioManager::SFX_XP_OR_COINS);
      break;
    case ePowerup::DoubleCoins:
      tally.DoubleCoinsActive = true;
      if (gc) gc->SpawnUIAnim(gc->DoubleCoinsAnimPrefab, kPowerupBannerTime, engine::Vec3(0.0f));
      audio.PlaySound(AudioManager::SFX_XP_OR_COINS);
      break;
    case ePowerup::TimeWarp:
      ApplyTimeBonus(TIME_WARP_TIME);
      if (gc) gc->StartCoroutine(ShowTimeWarp());
      audio.PlaySound(AudioManager::SFX_TIMEWARP);
      break;
    case ePowerup::SuperStar:
      if (view) view->SpawnStars();
      audio.PlaySound(AudioManager::SFX_SUPERSTAR);
      break;
    case ePowerup::DaubsAway:
      // Only marks the powerup as pending; the table is not touched at this point.
      SetPendingPowerup(ePowerup::DaubsAway);
      break;
    case ePowerup::Coinbow:
      StartCoinbow();
      audio.PlaySound(AudioManager::SFX_COIN_BOW);
      break;
    case ePowerup::BlobDaub:
      SetPendingPowerup(ePowerup::BlobDaub);
      audio.PlaySound(AudioManager::SFX_BLOB_DUAB);
      break;
    case ePowerup::InstantBingo:
      audio.PlaySound(AudioManager::SFX_INSTANT_BINGO);
      StartInstantBingo(false);
      break;
    case ePowerup::Daub2:
      freeDaubs(2);
      audio.PlaySound(AudioManager::SFX_FREE_DAUB);
      break;
    case ePowerup::Daub3:
      freeDaubs(3);
      audio.PlaySound(AudioManager::SFX_FREE_DAUB);
      break;
    case ePowerup::IceCards:
      StartIceCards();
      audio.PlaySound(AudioManager::SFX_ICE_CARD);
      break;
    case ePowerup::Daub4:
      freeDaubs(4);
      audio.PlaySound(AudioManager::SFX_FREE_DAUB);
      break;
    case ePowerup::InstantBlackout:
      audio.PlaySound(AudioManager::SFX_INSTANT_BLACKOUT_BINGO);
      StartInstantBingo(true);
      break;
    case ePowerup::FireCards:
      StartFireCards();
      // Played on a named channel so that the callback in StartFireCards can stop exactly this
      // sound when fire mode ends.
      audio.PlaySound(AudioManager::SFX_FIRE_CARDS, AudioManager::CHANNEL_POWERUP_PULSE, 0, true);
      break;
    case ePowerup::Tsunami:
      if (gc) gc->StartCoroutine(StartTsunami());
      audio.PlaySound(AudioManager::SFX_TSUNAMI);
      break;
    case ePowerup::Stampede:
      StartStampede();
      audio.PlaySound(AudioManager::SFX_STAMPEDE);
      audio.PlaySound(AudioManager::SFX_STAMPEDE_RUNNING);
      break;
    case ePowerup::GoldMine:
      audio.PlaySound(AudioManager::SFX_OPENING_GOLD_MINE);
      StartGoldMine();
      break;
    case ePowerup::Daub5:
      audio.PlayVoice(AudioManager::SFX_FREE_DAUB);
      freeDaubs(5);
      break;
    default:
      break;
  }

  GameData::GameStats& stats = root.GameData().Stats;
  // The stock has to be reduced before the count is tested below. With one owned it drops to 0 and
  // the powerup leaves the round; with three it drops to 2 and stays, unless it is marked for
  // one-time use. Without an info entry the count alone decides.
  stats.ReduceOwnedPowerup(powerup, 1);
  const PowerupsManager::PowerupInfo* info = PowerupsManager::GetPowerupInfo(powerup);
  if ((info && info->OneTimeUse) || stats.GetOwnedPowerupCount(powerup) <= 0) {
    PowerupsManager.RemoveRoundPowerup(powerup);
  }
  // Repeats are kept, so a powerup used twice is listed twice.
  if (powerup != ePowerup::None) tally.PowerupsUsed.push_back(powerup);
  // Saved after the stock has been reduced, so the save already reflects this use.
  root.SaveGame(true);
  SetPowerupLevel(-1);
}

// Stops taps and the clock for as long as the table plays the effect. The table's callback undoes
// both, so it has to run for play to go on.
void GamePlayState::StartCoinbow() {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  if (gc) gc->SetAllowInput(false);
  TimePaused = true;
  if (!view) return;
  view->CoinbowAllCards([this] {
    // The controller is fetched again here, not captured, because the callback runs later and the
    // earlier pointer may no longer hold.
    TimePaused = false;
    if (GameController* g = GetGameController()) g->SetAllowInput(true);
  });
}

// Follows the same pattern as StartCoinbow: taps and clock stop here and come back in the table's
// callback.
void GamePlayState::StartStampede() {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  if (gc) gc->SetAllowInput(false);
  TimePaused = true;
  if (!view) return;
  view->StampedeCards([this] {
    TimePaused = false;
    if (GameController* g = GetGameController()) g->SetAllowInput(true);
  });
}

// Runs in two stages: the wave animation plays for its full time, and only then does the table
// push the daubs. Taps and the clock stay stopped through both.
engine::Coroutine GamePlayState::StartTsunami() {
  GameController* gc = GetGameController();
  if (gc) gc->SetAllowInput(false);
  TimePaused = true;
  // A handle, because the object is used again after the wait and might be gone by then.
  engine::Handle<engine::GameObject> anim = gc ? gc->TsunamiAnim.Get() : nullptr;
  ShowPowerupObject(anim, true);
  co_await engine::WaitForSeconds(kTsunamiWaveTime);
  ShowPowerupObject(anim, false);
  // Fetched after the wait, so the pointer is fresh when it is used.
  GameCardsView* view = GetGameCardsView();
  if (!view) co_return;
  view->PushAllDaubsRight([this] {
    TimePaused = false;
    if (GameController* g = GetGameController()) g->SetAllowInput(true);
    // Comes last, when the daubs have moved and the clock and taps are back, so a new ball meets a
    // running round.
    CheckForNextBall();
  });
}

// Stops the clock but, unlike coinbow and stampede, leaves taps allowed, so the player can go on
// daubing without losing time. The two icons shown here are hidden by the same callback that
// restarts the clock.
void GamePlayState::StartIceCards() {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  TimePaused = true;
  if (gc) {
    ShowPowerupObject(gc->TimerPausedIcon, true);
    ShowPowerupObject(gc->PowrupsLockedIcon, true);
  }
  if (!view) return;
  view->IceAllCards([this] {
    TimePaused = false;
    if (GameController* g = GetGameController()) {
      ShowPowerupObject(g->TimerPausedIcon, false);
      ShowPowerupObject(g->PowrupsLockedIcon, false);
    }
  });
}

// The clock keeps running in fire mode. FireCards stays the pending powerup for the whole mode,
// and the callback clears it, hides the lock icon and stops the pulse sound.
void GamePlayState::StartFireCards() {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  SetPendingPowerup(ePowerup::FireCards);
  if (gc) ShowPowerupObject(gc->PowrupsLockedIcon, true);
  if (!view) return;
  view->StartFireMode([this] {
    SetPendingPowerup(ePowerup::None);
    if (GameController* g = GetGameController()) ShowPowerupObject(g->PowrupsLockedIcon, false);
    AudioManager::Instance().StopSound(AudioManager::CHANNEL_POWERUP_PULSE);
  });
}

// Sets up the mine's own countdown while the round clock stands still. No end callback is passed
// to the table, so the timer, the icon and the skip button are not restored from here.
void GamePlayState::StartGoldMine() {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  GoldMineTimeLeft = GOLD_MINE_TIME;
  TimePaused = true;
  if (gc) {
    ShowPowerupObject(gc->PowrupsLockedIcon, true);
    ShowPowerupObject(gc->GoldMineTimer, true);
    if (auto* t = gc->GoldMineTimeLeftText.Get()) {
      // The cast drops any fraction, so the label starts on a whole number of seconds.
      t->text = std::to_string(static_cast<int>(GOLD_MINE_TIME));
    }
  }
  SetPendingPowerup(ePowerup::GoldMine);
  if (view) view->SpawnGoldMine();
  if (gc) {
    if (auto* b = gc->SkipButton.Get()) b->SetInteractable(false);
  }
  if (view) view->HideDaubHints();
  // The mine lets the clock run after its intro; without a mine nothing would.
  if (!view || !view->GoldMine) TimePaused = false;
}

// Picks a random card that is not full and a square on it, plays the animation there and then
// places the special. The checks for card, controller and square all come before taps and clock
// are stopped, so giving up early leaves the round running.
void GamePlayState::StartInstantBingo(bool blackout) {
  GameController* gc = GetGameController();
  GameCardsView* view = GetGameCardsView();
  GameCard* card = view ? view->GetRandomNoneFullCard() : nullptr;
  if (!card || !gc) return;
  const auto find = card->GetRandomDecalIndex(GameCard::eDecal::Instant);
  if (!find) return;
  const int x = static_cast<int>(find->Pos.x), y = static_cast<int>(find->Pos.y);
  // An existing decal is cleared before the animation starts, so the square is free when the
  // special arrives.
  if (find->Replacement != GameCard::eDecal::None) card->RemoveDecal(x, y);
  gc->SetAllowInput(false);
  TimePaused = true;
  // The grid square as a vector: x 2 and y 3 give (2, 3, 0). The same value places the animation
  // and later the special, so the two coincide.
  const engine::Vec3 square(static_cast<float>(x), static_cast<float>(y), 0.0f);
  // The card may disappear during the animation, so the callback checks a handle. Clock and taps
  // are restored either way.
  engine::Handle<GameCard> target = card;
  gc->SpawnWorldAnim(blackout ? gc->InstantBlackoutBingoAnimPrefab : gc->InstantBingoAnimPrefab,
                     kInstantBingoAnimTime, card->GridToWorld(square),
                     [this, target, square, blackout] {
                       if (GameCard* c = target.Get()) {
                         c->AddSpecial(square, blackout ? GameCard::eSpecial::InstantBlackout
                                                        : GameCard::eSpecial::InstantBingo);
                       }
                       TimePaused = false;
                       if (GameController* g = GetGameController()) g->SetAllowInput(true);
                     });
}

}  // namespace tb
