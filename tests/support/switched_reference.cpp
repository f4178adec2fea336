#include "switched_reference.h"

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

// The gap conducting, IL1 in direction sigma: the arc's drop against it as the source.
Mode Conducting(const Elements& e, const Balance& bal, int sigma, Quad varc) {
  return modes::Closed(e, bal, -sigma * varc);
}

// The gap out: IL1 0, C1 kept, the secondary alone.
Mode Out(const Elements& e) {
  return modes::Open(e);
}

// The Taylor coefficients a[k] = z^(k)/k! at the step's start.
struct Series {
  Quad a[kOrder + 1][4];

  Quad At(int r, Quad theta) const {
    Quad v = a[kOrder][r];
    for (int k = kOrder - 1; k >= 0; --k) v = v * theta + a[k][r];
    return v;
  }
  Quad Slope(int r, Quad theta) const {
    Quad v = kOrder * a[kOrder][r];
    for (int k = kOrder - 1; k >= 1; --k) v = v * theta + k * a[k][r];
    return v;
  }
  // The integral over 0..theta of component r times component q.
  Quad ProductIntegral(int r, int q, Quad theta) const {
    Quad sum = 0, power = theta;
    for (int m = 0; m <= kOrder; ++m, power *= theta) {
      Quad c = 0;
      for (int i = 0; i <= m; ++i) c += a[i][r] * a[m - i][q];
      sum += c * power / (m + 1);
    }
    return sum;
  }
  Quad Integral(int r, Quad theta) const {
    Quad sum = 0, power = theta;
    for (int k = 0; k <= kOrder; ++k, power *= theta) sum += a[k][r] * power / (k + 1);
    return sum;
  }
};

Series SeriesOf(const Mode& m, const Quad (&z)[4]) {
  Series s;
  for (int r = 0; r < 4; ++r) s.a[0][r] = z[r];
  for (int k = 0; k < kOrder; ++k) {
    for (int r = 0; r < 4; ++r) {
      Quad v = k == 0 ? m.d[r] : Quad(0);
      for (int c = 0; c < 4; ++c) v += m.b[r][c] * s.a[k][c];
      s.a[k + 1][r] = v / (k + 1);
    }
  }
  return s;
}

struct Sim {
  const Elements& e;
  const Gap& gap;
  Balance bal;
  Quad h0;
  int forced;  // the zero (1..) at which the gap goes out, -1 to decide by the rules
  const std::vector<long double>* instants;
  bool losses;
  // Results.
  SwitchedRun run;
  int restart_at = -1;  // the notch rule asks to go out at this earlier zero

  State StateOf(const Quad (&z)[4], Quad t) const {
    return {static_cast<long double>(t), static_cast<long double>(z[0] / bal.s[0]),
            static_cast<long double>(z[1] / bal.s[1]), static_cast<long double>(z[2] / bal.s[2]),
            static_cast<long double>(z[3] / bal.s[3])};
  }

  Quad Drive(const Quad (&z)[4]) const {
    const Quad v1 = z[0] / bal.s[0], v2 = z[1] / bal.s[1], i2 = z[3] / bal.s[3];
    return v1 - bal.mutual / Quad(e.L2) * (v2 - Quad(e.R2) * i2);
  }

  void Go(Quad t_end) {
    Quad z[4] = {bal.s[0] * Quad(e.Vc10), 0, 0, 0};
    Quad t = 0;
    bool conducting = true;
    int sigma = 1;
    const Quad varc = gap.varc;
    Quad r1 = 0, r2 = 0, arc = 0;
    int zeros = 0, notches = 0;
    std::vector<Quad> peaks;  // by half-cycle
    Quad peak = 0;
    const Quad v10 = e.Vc10;
    if (v10 == 0 || (varc > 0 && fabsq(v10) <= varc)) {
      conducting = false;
      run.quenched = true;
      run.quench_time = 0;
      run.at_quench = StateOf(z, 0);
    } else {
      sigma = v10 > 0 ? 1 : -1;
    }
    size_t next = 0;
    const std::vector<long double>& ts = *instants;
    while (next < ts.size() && ts[next] <= 0) {
      run.samples.push_back(StateOf(z, 0));
      ++next;
    }
    Mode mode = conducting ? Conducting(e, bal, sigma, varc) : Out(e);
    while (t < t_end) {
      const Quad h = std::min(h0, t_end - t);
      const Series s = SeriesOf(mode, z);
      Quad end = h;
      bool zero = false;
      if (conducting) {
        const auto pos = [&](Quad th) { return sigma * s.At(2, th) > 0; };
        const auto growing = [&](Quad th) { return sigma * s.Slope(2, th) > 0; };
        const bool g0 = sigma * s.Slope(2, 0) > 0, gh = sigma * s.Slope(2, h) > 0;
        Quad turn = -1;  // a turn of |IL1| inside the step
        if (g0 != gh) turn = Bisect([&](Quad th) { return growing(th) == g0; }, 0, h);
        if (g0 && turn >= 0) peak = std::max(peak, sigma * s.At(2, turn));
        if (!pos(h)) {
          end = Bisect(pos, 0, h);
          zero = true;
        } else if (!g0 && turn >= 0 && !pos(turn)) {
          end = Bisect(pos, 0, turn);
          zero = true;
        }
        peak = std::max(peak, sigma * s.At(2, end));
      }
      // Samples and losses over 0..end.
      while (next < ts.size() && Quad(ts[next]) <= t + end) {
        const Quad th = Quad(ts[next]) - t;
        Quad zs[4];
        for (int r = 0; r < 4; ++r) zs[r] = s.At(r, th);
        run.samples.push_back(StateOf(zs, Quad(ts[next])));
        ++next;
      }
      if (losses) {
        r1 += Quad(e.R1) * s.ProductIntegral(2, 2, end) / Quad(e.L1);
        r2 += Quad(e.R2) * s.ProductIntegral(3, 3, end) / Quad(e.L2);
        if (conducting) arc += varc * sigma * s.Integral(2, end) / bal.s[2];
      }
      for (int r = 0; r < 4; ++r) z[r] = s.At(r, end);
      t += end;
      if (!zero) continue;
      z[2] = 0;
      ++zeros;
      peaks.push_back(peak);
      peak = 0;
      const size_t k = peaks.size();
      if (forced < 0 && gap.rule == Gap::Rule::kNotch && k >= 3 && peaks[k - 2] < peaks[k - 3] &&
          peaks[k - 2] < peaks[k - 1]) {
        if (++notches == gap.notch) {
          restart_at = zeros - 1;
          return;
        }
      }
      bool out = zeros == forced;
      if (gap.rule == Gap::Rule::kAfter && t >= Quad(gap.after)) out = true;
      if (varc > 0 && -sigma * Drive(z) <= varc) out = true;
      if (out) {
        conducting = false;
        run.quenched = true;
        run.quench_time = static_cast<long double>(t);
        run.zeros_before_quench = zeros;
        run.at_quench = StateOf(z, t);
        mode = Out(e);
      } else {
        sigma = -sigma;
        mode = Conducting(e, bal, sigma, varc);
      }
    }
    run.r1_loss = static_cast<long double>(r1);
    run.r2_loss = static_cast<long double>(r2);
    run.arc_loss = static_cast<long double>(arc);
    const Quad i1 = z[2] / bal.s[2], i2 = z[3] / bal.s[3];
    run.held = static_cast<long double>(
        (z[0] * z[0] + z[1] * z[1] + z[2] * z[2] + z[3] * z[3]) / 2 + bal.mutual * i1 * i2);
  }
};

}  // namespace

SwitchedCircuit::SwitchedCircuit(const Elements& elements, const Gap& gap)
    : e_(elements), gap_(gap) {}

SwitchedRun SwitchedCircuit::Run(const std::vector<long double>& instants, long double t_end,
                                 double steps_scale, bool losses) const {
  const Balance bal = BalanceOf(e_);
  const Quad h0 = Quad(0.2) * Quad(steps_scale) / RowNorm(Conducting(e_, bal, 1, Quad(gap_.varc)));
  Sim first{e_, gap_, bal, h0, -1, &instants, losses, {}, -1};
  first.Go(t_end);
  if (first.restart_at < 0) return first.run;
  Sim again{e_, gap_, bal, h0, first.restart_at, &instants, losses, {}, -1};
  again.Go(t_end);
  return again.run;
}

}  // namespace quibrex::reference
