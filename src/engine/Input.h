#pragma once
// Input: mouse, touches and keys as the game sees them during one frame.
//
//   InputState     one per engine (Engine::Current().input()); filled at the start of every frame
//                  by the platform (SDL events) and the input driver, then read by everyone.
//   Input          static shorthands for the queries, reading Engine::Current().input().
//   InputDriver    something that feeds input frame by frame instead of (or besides) a window.
//   ScriptedInput  a driver that plays back presses, releases, moves, touches and keys at given
//                  frames: the input of tests, bots and demos.
//
// Screen positions are pixels from the bottom-left corner of the screen, y up (backends convert).
// "Down" and "Up" queries are true only during the frame in which the change happened; a press
// and release within one frame report both. The primary pointer is the first touch while any
// touch is present, otherwise the left mouse button.

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "engine/MathTypes.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = -1;
  Vec2 position{0.0f};
  Vec2 deltaPosition{0.0f};  // movement since the previous frame
  TouchPhase phase = TouchPhase::Canceled;
};

// clang-format off
enum class Key {
  Unknown, Escape, F11, Space, Return, Backspace, Tab, Left, Right, Up, Down,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F12,
  Count  // not a key: the number of keys
};
// clang-format on

// ---------------------------------------------------------------------------------------------
class InputState {
 public:
  static constexpr int kMouseButtons = 3;  // 0 left, 1 right, 2 middle

  // Called by the frame loop before any events of the new frame: clears the this-frame flags,
  // drops touches that ended or were canceled last frame and marks the others Stationary.
  void BeginFrame();

  // ---- Fed by backends and drivers (pixels, bottom-left origin)
  // Out-of-range buttons and Key::Unknown/Count are ignored.
  void SetMouseButton(int button, bool down);
  void SetMousePosition(Vec2 pixels);
  // Began adds a touch (restarting one with the same id), Moved/Stationary update it,
  // Ended/Canceled end it (it stays visible with that phase until the next frame).
  // Updates for an unknown finger that are not Began are treated as its Began.
  void SetTouch(int fingerId, Vec2 pixels, TouchPhase phase);
  void SetKey(Key key, bool down);
  // Releases everything (window lost focus): held buttons and keys report Up, touches cancel.
  void ReleaseAll();

  // ---- Queries
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Touches in the order they began; an out-of-range index gives an empty Canceled touch.
  const Touch& GetTouch(int index) const;

  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  // Any key went down this frame.
  bool anyKeyDown() const { return keysDown_.any(); }

  // The primary pointer: the first touch while touches are present, else the left mouse button.
  // A canceled touch is not a release: PointerUp stays false for it.
  bool PointerDown() const;
  bool PointerUp() const;
  bool PointerHeld() const;
  Vec2 PointerPosition() const;

 private:
  static constexpr size_t kKeyCount = static_cast<size_t>(Key::Count);
  struct TouchRecord {
    Touch touch;
    bool beganThisFrame = false;
  };
  static int KeyIndex(Key key);
  int FindTouch(int fingerId) const;

  std::array<bool, kMouseButtons> buttons_{};
  std::array<bool, kMouseButtons> buttonsDown_{};
  std::array<bool, kMouseButtons> buttonsUp_{};
  Vec2 mousePosition_{0.0f};
  std::vector<TouchRecord> touches_;
  std::vector<Touch> touchView_;  // touches_ without the bookkeeping, for GetTouch
  std::bitset<kKeyCount> keys_;
  std::bitset<kKeyCount> keysDown_;
  std::bitset<kKeyCount> keysUp_;
};

// ---------------------------------------------------------------------------------------------
// Static queries on Engine::Current().input().
class Input {
 public:
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec2 mousePosition();
  static int touchCount();
  static const Touch& GetTouch(int index);
  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  static bool anyKeyDown();
  static bool PointerDown();
  static bool PointerUp();
  static bool PointerHeld();
  static Vec2 PointerPosition();
};

// ---------------------------------------------------------------------------------------------
class InputDriver {
 public:
  virtual ~InputDriver() = default;
  // Called once per frame after the platform's events; `frame` is the engine's frameCount() of
  // the frame being started.
  virtual void Feed(int64_t frame, InputState& input) = 0;
};

// ---------------------------------------------------------------------------------------------
// Plays back input at given frames. Build the script up front (tests, demos) or push events for
// the coming frames while running (bots). Frames are Engine::frameCount() values (the first frame
// an engine runs is frame 1); events of one frame apply in the order they were added, after the
// platform's events, and events for frames already gone are dropped with a warning.
//
//   auto script = std::make_shared<engine::ScriptedInput>();
//   script->Tap(10, {640, 360}).Key(30, engine::Key::Escape);
//   engine.SetInputDriver(script);
//   engine.RunFrames(40);
//
// Pointer events (Press, Release, Move, Tap, Drag) drive the mouse's left button, which is the
// primary pointer while no touch is present; Touch* events drive touches.
class ScriptedInput : public InputDriver {
 public:
  // ---- Mouse / primary pointer at absolute frames
  ScriptedInput& Press(int64_t frame, Vec2 pixels);    // moves there, then presses
  ScriptedInput& Release(int64_t frame, Vec2 pixels);  // moves there, then releases
  ScriptedInput& Move(int64_t frame, Vec2 pixels);
  // Press at `frame`, release at the same position `holdFrames` later (>= 0; 0 = same frame).
  ScriptedInput& Tap(int64_t frame, Vec2 pixels, int holdFrames = 1);
  // Press at `from` on `frame`, move in a straight line one step per frame, release at `to`
  // on frame + frames (frames >= 1).
  ScriptedInput& Drag(int64_t frame, Vec2 from, Vec2 to, int frames);
  ScriptedInput& MouseButton(int64_t frame, int button, bool down);

  // ---- Touches at absolute frames
  ScriptedInput& Touch(int64_t frame, int fingerId, Vec2 pixels, TouchPhase phase);
  // Began at `frame`, Ended at the same position `holdFrames` later.
  ScriptedInput& TouchTap(int64_t frame, int fingerId, Vec2 pixels, int holdFrames = 1);

  // ---- Keys at absolute frames
  // Down at `frame`, up `holdFrames` later.
  ScriptedInput& Key(int64_t frame, engine::Key key, int holdFrames = 1);
  ScriptedInput& KeyDown(int64_t frame, engine::Key key);
  ScriptedInput& KeyUp(int64_t frame, engine::Key key);

  // ---- Relative to the next frame fed (for bots reacting at run time)
  ScriptedInput& TapNextFrame(Vec2 pixels, int holdFrames = 1);
  ScriptedInput& PressNextFrame(Vec2 pixels);
  ScriptedInput& ReleaseNextFrame(Vec2 pixels);
  ScriptedInput& MoveNextFrame(Vec2 pixels);
  ScriptedInput& KeyNextFrame(engine::Key key, int holdFrames = 1);

  // Events not yet applied (relative ones included).
  size_t pendingCount() const;
  // The last frame that has an event scheduled, or -1 when nothing is pending at an absolute
  // frame.
  int64_t lastScheduledFrame() const;
  void Clear();

  void Feed(int64_t frame, InputState& input) override;

 private:
  enum class Kind { MouseMove, MouseButton, Touch, Key };
  struct Event {
    Kind kind = Kind::MouseMove;
    Vec2 position{0.0f};
    int id = 0;  // mouse button, finger id or key
    bool down = false;
    TouchPhase phase = TouchPhase::Began;
  };
  ScriptedInput& At(int64_t frame, const Event& event);
  ScriptedInput& Later(int64_t offset, const Event& event);
  static void Apply(const Event& event, InputState& input);

  std::map<int64_t, std::vector<Event>> events_;    // by absolute frame
  std::deque<std::pair<int64_t, Event>> relative_;  // offset from the next frame fed
};

}  // namespace engine
