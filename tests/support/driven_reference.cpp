#include "driven_reference.h"

#include <quadmath.h>

#include <algorithm>

#include "switched_modes.h"

namespace quibrex::reference {

namespace {

using modes::Balance;
using modes::BalanceOf;
using modes::Bisect;
using modes::Mode;
using modes::Quad;
using modes::RowNorm;

constexpr int kOrder = 32;  // Taylor terms 0..kOrder

// One state's Taylor polynomial over a step, in SI units, lowest power first.
struct Poly {
  Quad a[kOrder + 1] = {};

  Quad At(Quad th) const {
    Quad v = a[kOrder];
    for (int k = kOrder - 1; k >= 0; --k) v = v * th + a[k];
    return v;
  }
  Quad Slope(Quad th) const {
    Quad v = kOrder * a[kOrder];
    for (int k = kOrder - 1; k >= 1; --k) v = v * th + k * a[k];
    return v;
  }
  // Over 0..th.
  Quad Integral(Quad th) const {
    Quad v = a[kOrder] / (kOrder + 1);
    for (int k = kOrder - 1; k >= 0; --k) v = v * th + a[k] / (k + 1);
    return v * th;
  }
  // Of the square over 0..th, the products' terms to the series' order.
  Quad SquareIntegral(Quad th) const {
    Quad sum = 0, power = th;
    for (int m = 0; m <= kOrder; ++m, power *= th) {
      Quad c = 0;
      for (int i = 0; i <= m; ++i) c += a[i] * a[m - i];
      sum += c * power / (m + 1);
    }
    return sum;
  }
};

// VC1, VC2, IL1, IL2 over one step of length len from t0.
struct Step {
  Quad t0 = 0, len = 0;
  Poly p[4];
};

Step StepOf(const Mode& m, const Balance& bal, const Quad (&x)[4], Quad t0, Quad len) {
  Quad a[kOrder + 1][4];
  for (int r = 0; r < 4; ++r) a[0][r] = bal.s[r] * x[r];
  for (int k = 0; k < kOrder; ++k)
    for (int r = 0; r < 4; ++r) {
      Quad v = k == 0 ? m.d[r] : Quad(0);
      for (int c = 0; c < 4; ++c) v += m.b[r][c] * a[k][c];
      a[k + 1][r] = v / (k + 1);
    }
  Step s;
  s.t0 = t0;
  s.len = len;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k <= kOrder; ++k) s.p[r].a[k] = a[k][r] / bal.s[r];
  return s;
}

// The ends of the pieces of 0..cut on which p is monotone (a step holds at most one turn):
// returns their number, 1 or 2.
int Pieces(const Poly& p, Quad cut, Quad (&ends)[2]) {
  const bool g0 = p.Slope(0) > 0;
  if (cut > 0 && g0 != (p.Slope(cut) > 0)) {
    ends[0] = Bisect([&](Quad th) { return (p.Slope(th) > 0) == g0; }, 0, cut);
    ends[1] = cut;
    return 2;
  }
  ends[0] = cut;
  return 1;
}

// The first instant of 0..cut at which sigma IL1 turns from above 0 to 0 or below, once it has
// been above 0 (`entered`, updated), or -1.
Quad ExitZero(const Poly& il1, int sigma, Quad cut, bool& entered) {
  Quad ends[2];
  const int n = Pieces(il1, cut, ends);
  Quad a = 0;
  for (int k = 0; k < n; a = ends[k++]) {
    const Quad fb = sigma * il1.At(ends[k]);
    if (!entered) {
      // Entering within a monotone piece, sigma IL1 grows over the rest of it.
      if (fb > 0) entered = true;
      continue;
    }
    if (fb <= 0) return Bisect([&](Quad th) { return sigma * il1.At(th) > 0; }, a, ends[k]);
  }
  return -1;
}

// The first instant of 0..cut at which |p| exceeds level (|p(0)| at or below it), or -1.
Quad Exceeds(const Poly& p, Quad level, Quad cut) {
  Quad ends[2];
  const int n = Pieces(p, cut, ends);
  Quad a = 0;
  for (int k = 0; k < n; a = ends[k++])
    if (fabsq(p.At(ends[k])) > level)
      return Bisect([&](Quad th) { return fabsq(p.At(th)) <= level; }, a, ends[k]);
  return -1;
}

// The first instant of 0..cut at which |p| reaches level, or -1.
Quad Reaches(const Poly& p, Quad level, Quad cut) {
  if (fabsq(p.At(0)) >= level) return 0;
  Quad ends[2];
  const int n = Pieces(p, cut, ends);
  Quad a = 0;
  for (int k = 0; k < n; a = ends[k++])
    if (fabsq(p.At(ends[k])) >= level)
      return Bisect([&](Quad th) { return fabsq(p.At(th)) < level; }, a, ends[k]);
  return -1;
}

// The largest |p| over 0..cut and its instant, kept in best and when when above them.
void Track(const Poly& p, Quad t0, Quad cut, Quad& best, Quad& when) {
  Quad ends[2];
  const int n = Pieces(p, cut, ends);
  const Quad at[3] = {0, ends[0], n > 1 ? ends[1] : ends[0]};
  for (const Quad th : at) {
    const Quad v = fabsq(p.At(th));
    if (v > best) {
      best = v;
      when = t0 + th;
    }
  }
}

struct Peak {
  Quad value = 0, time = 0;
};

// A half-cycle of the burst while it is computed.
struct Work {
  Quad start = 0, zero = -1;
  int lobe = 1, drive = 1;
  Peak peak;
  bool limit_reached = false;
  Quad limit_time = 0;
};

class Sim {
 public:
  Sim(const Elements& e, const Bridge& bridge, Quad h0, const std::vector<long double>& instants,
      Quad t_end)
      : e_(e),
        br_(bridge),
        bal_(BalanceOf(e)),
        h0_(h0),
        t_end_(t_end),
        v_(bridge.voltage),
        lead_(bridge.lead_time),
        open_(modes::Open(e)),
        ts_(instants) {}

  DrivenRun Go() {
    x_[0] = e_.Vc10;
    x_[1] = x_[2] = x_[3] = 0;
    held_start_ = Held();
    for (; next_ < ts_.size() && ts_[next_] <= 0; ++next_) run_.samples.push_back(StateNow(0));
    Burst();
    in_burst_ = false;
    if (run_.burst_ended && !run_.failed) Diodes();
    Finish();
    return run_;
  }

 private:
  const Elements& e_;
  const Bridge& br_;
  const Balance bal_;
  const Quad h0_, t_end_, v_, lead_;
  const Mode open_;
  const std::vector<long double>& ts_;
  size_t next_ = 0;
  Quad t_ = 0;
  Quad x_[4] = {};
  bool in_burst_ = true;
  Work* work_ = nullptr;
  DrivenRun run_;
  Quad held_start_ = 0, from_ = 0, to_ = 0, to_after_ = 0, r1_ = 0, r2_ = 0, square_burst_ = 0;
  Peak il1_, vc1_, vc2_, vc2_burst_;
  Quad trip_ = -1, burst_end_ = 0;

  State StateAt(const Quad (&x)[4], Quad t) const {
    return {static_cast<long double>(t), static_cast<long double>(x[0]),
            static_cast<long double>(x[1]), static_cast<long double>(x[2]),
            static_cast<long double>(x[3])};
  }
  State StateNow(Quad t) const { return StateAt(x_, t); }

  Quad Held() const {
    const Quad c1 = e_.C1, c2 = e_.C2, l1 = e_.L1, l2 = e_.L2;
    return (c1 * x_[0] * x_[0] + c2 * x_[1] * x_[1] + l1 * x_[2] * x_[2] + l2 * x_[3] * x_[3]) / 2 +
           bal_.mutual * x_[2] * x_[3];
  }

  // The primary's open-circuit voltage VC1 - (M/L2)(VC2 - R2 IL2).
  Quad OpenVoltage() const {
    return x_[0] - bal_.mutual / Quad(e_.L2) * (x_[1] - Quad(e_.R2) * x_[3]);
  }

  // Takes the step's 0..cut into the run with the source u: samples, energies, peaks, the limit.
  void Commit(const Step& s, Quad cut, Quad u) {
    while (next_ < ts_.size() && Quad(ts_[next_]) <= s.t0 + cut && Quad(ts_[next_]) <= t_end_) {
      const Quad th = Quad(ts_[next_]) - s.t0;
      Quad x[4];
      for (int r = 0; r < 4; ++r) x[r] = s.p[r].At(th);
      run_.samples.push_back(StateAt(x, Quad(ts_[next_])));
      ++next_;
    }
    const Poly& il1 = s.p[2];
    const Quad square = il1.SquareIntegral(cut);
    r1_ += Quad(e_.R1) * square;
    r2_ += Quad(e_.R2) * s.p[3].SquareIntegral(cut);
    Track(s.p[0], s.t0, cut, vc1_.value, vc1_.time);
    Track(s.p[1], s.t0, cut, vc2_.value, vc2_.time);
    Track(il1, s.t0, cut, il1_.value, il1_.time);
    if (in_burst_) {
      square_burst_ += square;
      Track(s.p[1], s.t0, cut, vc2_burst_.value, vc2_burst_.time);
    }
    if (work_) {
      Track(il1, s.t0, cut, work_->peak.value, work_->peak.time);
      if (br_.limited && !work_->limit_reached) {
        const Quad th = Reaches(il1, Quad(br_.current_limit), cut);
        if (th >= 0) {
          work_->limit_reached = true;
          work_->limit_time = s.t0 + th;
          if (trip_ < 0) trip_ = s.t0 + th;
        }
      }
    }
    if (u != 0) Power(il1, cut, u);
    for (int r = 0; r < 4; ++r) x_[r] = s.p[r].At(cut);
    t_ = s.t0 + cut;
  }

  // u IL1 over 0..cut, split at IL1's zeros into its positive and negative parts.
  void Power(const Poly& il1, Quad cut, Quad u) {
    const auto add = [&](Quad a, Quad b) {
      const Quad w = u * (il1.Integral(b) - il1.Integral(a));
      if (w > 0) {
        from_ += w;
      } else {
        to_ -= w;
        if (!in_burst_) to_after_ -= w;
      }
    };
    Quad ends[2];
    const int n = Pieces(il1, cut, ends);
    Quad a = 0;
    for (int k = 0; k < n; a = ends[k++]) {
      const Quad ia = il1.At(a), ib = il1.At(ends[k]);
      if ((ia > 0 && ib < 0) || (ia < 0 && ib > 0)) {
        const Quad m = Bisect([&](Quad th) { return (il1.At(th) > 0) == (ia > 0); }, a, ends[k]);
        add(a, m);
        add(m, ends[k]);
      } else {
        add(a, ends[k]);
      }
    }
  }

  // Runs the closed primary with the source u until IL1 leaves sigma: true at that zero (IL1
  // then 0), false at the run's end.
  bool ToZero(int sigma, Quad u) {
    const Mode mode = modes::Closed(e_, bal_, u);
    bool entered = sigma * x_[2] > 0;
    while (t_ < t_end_) {
      const Quad len = std::min(h0_, t_end_ - t_);
      const Step s = StepOf(mode, bal_, x_, t_, len);
      const Quad th = ExitZero(s.p[2], sigma, len, entered);
      Commit(s, th >= 0 ? th : len, u);
      if (th >= 0) {
        x_[2] = 0;
        return true;
      }
    }
    return false;
  }

  // A driven half-cycle with a lead: the zero the drive would reach, found by integrating ahead
  // without taking anything into the run, then the steps again up to lead before it. True at
  // the switching instant, false at the run's end or when the lead reaches back too far.
  bool ToLead(Work& w) {
    const Quad u = w.drive * v_;
    const Mode mode = modes::Closed(e_, bal_, u);
    bool entered = w.lobe * x_[2] > 0;
    std::vector<Step> steps;
    Quad x[4] = {x_[0], x_[1], x_[2], x_[3]};
    Quad t = t_;
    while (w.zero < 0 && t < t_end_ + lead_) {
      steps.push_back(StepOf(mode, bal_, x, t, h0_));
      const Step& s = steps.back();
      const Quad th = ExitZero(s.p[2], w.lobe, h0_, entered);
      if (th >= 0) {
        w.zero = t + th;
      } else {
        for (int r = 0; r < 4; ++r) x[r] = s.p[r].At(h0_);
        t += h0_;
      }
    }
    const Quad end = w.zero >= 0 ? w.zero - lead_ : t_end_;
    if (w.zero >= 0 && end <= t_) {
      run_.failed = true;
      return false;
    }
    const Quad stop = std::min(end, t_end_);
    for (const Step& s : steps) {
      if (s.t0 >= stop) break;
      Commit(s, std::min(s.len, stop - s.t0), u);
    }
    t_ = stop;
    return w.zero >= 0 && end <= t_end_;
  }

  void Burst() {
    Work w;
    while (t_ < t_end_) {
      w.start = t_;
      w.zero = -1;
      w.peak = {};
      w.limit_reached = false;
      work_ = &w;
      bool done;
      if (w.drive != 0 && lead_ > 0) {
        done = ToLead(w);
      } else {
        done = ToZero(w.lobe, w.drive * v_);
        w.zero = t_;
      }
      work_ = nullptr;
      if (!done) return;
      HalfCycle h;
      h.start = static_cast<long double>(w.start);
      h.end = static_cast<long double>(t_);
      h.drive = w.drive;
      h.lobe = w.lobe;
      h.zero = static_cast<long double>(w.zero);
      h.peak = static_cast<long double>(w.peak.value);
      h.peak_time = static_cast<long double>(w.peak.time);
      h.switching_current = static_cast<long double>(x_[2]);
      h.limit_reached = w.limit_reached;
      h.limit_time = static_cast<long double>(w.limit_time);
      h.at_end = StateNow(t_);
      run_.half_cycles.push_back(h);
      if (t_ >= Quad(br_.on_time) ||
          (br_.limited && br_.limit_mode == Bridge::Limit::kStop && w.limit_reached)) {
        run_.burst_ended = true;
        run_.burst_end = static_cast<long double>(t_);
        burst_end_ = t_;
        return;
      }
      const bool skip = br_.limited && br_.limit_mode == Bridge::Limit::kSkip && w.limit_reached;
      w.lobe = -w.lobe;
      w.drive = skip ? 0 : w.lobe;
    }
  }

  void Diodes() {
    bool conducting;
    int sigma;
    if (x_[2] != 0) {
      conducting = true;
      sigma = x_[2] > 0 ? 1 : -1;
    } else {
      const Quad voc = OpenVoltage();
      conducting = fabsq(voc) > v_;
      sigma = voc > 0 ? 1 : -1;
    }
    // Each interval moves time on; the count only guards against a run that chatters.
    for (long events = 0; events < 10000000; ++events) {
      if (conducting) {
        DiodeInterval d;
        d.start = static_cast<long double>(t_);
        d.sign = sigma;
        d.complete = ToZero(sigma, -sigma * v_);
        d.end = static_cast<long double>(t_);
        d.at_end = StateNow(t_);
        run_.diodes.push_back(d);
        if (!d.complete) return;
        if (-sigma * OpenVoltage() > v_) {
          sigma = -sigma;
        } else {
          conducting = false;
        }
      } else {
        const Quad since = t_;
        if (!WhileOpen(sigma)) {
          run_.diodes_ended = true;
          run_.diodes_end = static_cast<long double>(since);
          return;
        }
        conducting = true;
      }
    }
    run_.failed = true;
  }

  // The primary open until its open-circuit voltage's magnitude exceeds V: true then, with
  // sigma that voltage's sign; false at the run's end.
  bool WhileOpen(int& sigma) {
    const Quad ratio = bal_.mutual / Quad(e_.L2), r2 = e_.R2;
    while (t_ < t_end_) {
      const Quad len = std::min(h0_, t_end_ - t_);
      const Step s = StepOf(open_, bal_, x_, t_, len);
      Poly voc;
      for (int k = 0; k <= kOrder; ++k)
        voc.a[k] = s.p[0].a[k] - ratio * (s.p[1].a[k] - r2 * s.p[3].a[k]);
      const Quad th = Exceeds(voc, v_, len);
      Commit(s, th >= 0 ? th : len, 0);
      if (th >= 0) {
        sigma = voc.At(th) > 0 ? 1 : -1;
        return true;
      }
    }
    return false;
  }

  void Finish() {
    run_.tripped = trip_ >= 0;
    run_.trip_time = run_.tripped ? static_cast<long double>(trip_) : 0;
    DrivenEnergies<Quad>& q = run_.exact;
    q.from_bus = from_;
    q.to_bus = to_;
    q.to_bus_after_burst = to_after_;
    q.r1_loss = r1_;
    q.r2_loss = r2_;
    q.held_start = held_start_;
    q.held_end = Held();
    DrivenEnergies<long double>& l = run_.energy;
    l.from_bus = static_cast<long double>(q.from_bus);
    l.to_bus = static_cast<long double>(q.to_bus);
    l.to_bus_after_burst = static_cast<long double>(q.to_bus_after_burst);
    l.r1_loss = static_cast<long double>(q.r1_loss);
    l.r2_loss = static_cast<long double>(q.r2_loss);
    l.held_start = static_cast<long double>(q.held_start);
    l.held_end = static_cast<long double>(q.held_end);
    run_.peak_il1 = static_cast<long double>(il1_.value);
    run_.peak_il1_time = static_cast<long double>(il1_.time);
    run_.peak_vc1 = static_cast<long double>(vc1_.value);
    run_.peak_vc1_time = static_cast<long double>(vc1_.time);
    run_.peak_vc2 = static_cast<long double>(vc2_.value);
    run_.peak_vc2_time = static_cast<long double>(vc2_.time);
    run_.peak_vc2_burst = static_cast<long double>(vc2_burst_.value);
    run_.peak_vc2_burst_time = static_cast<long double>(vc2_burst_.time);
    const Quad span = run_.burst_ended ? burst_end_ : t_;
    run_.ic1_rms_burst = span > 0 ? static_cast<long double>(sqrtq(square_burst_ / span)) : 0;
    run_.at_end = StateNow(t_);
  }
};

}  // namespace

DrivenCircuit::DrivenCircuit(const Elements& elements, const Bridge& bridge)
    : e_(elements), bridge_(bridge) {}

DrivenRun DrivenCircuit::Run(const std::vector<long double>& instants, long double t_end,
                             double steps_scale) const {
  const Balance bal = BalanceOf(e_);
  const Quad norm = std::max(RowNorm(modes::Closed(e_, bal, 0)), RowNorm(modes::Open(e_)));
  const Quad h0 = Quad(0.2) * Quad(steps_scale) / norm;
  Sim sim(e_, bridge_, h0, instants, Quad(t_end));
  return sim.Go();
}

ModeFrequencies LosslessModes(const Elements& e) {
  const Quad w1 = 1 / (Quad(e.L1) * Quad(e.C1)), w2 = 1 / (Quad(e.L2) * Quad(e.C2));
  const Quad a = 1 - Quad(e.K12) * Quad(e.K12), b = w1 + w2;
  const Quad root = sqrtq(b * b - 4 * a * w1 * w2);
  const Quad two_pi = 2 * acosq(-1);
  // The smaller root as w1 w2 / (a w^2 of the larger), free of the difference's cancellation.
  const Quad upper = (b + root) / (2 * a), lower = w1 * w2 / (a * upper);
  return {static_cast<long double>(sqrtq(lower) / two_pi),
          static_cast<long double>(sqrtq(upper) / two_pi)};
}

}  // namespace quibrex::reference
