#pragma once
// Conductors left unconnected taken out of a Maxwell matrix. A floating
// electrode carries no net charge; a finger on the body's capacitance Cb
// carries Q_f = -Cb V_f (finger_model.h), a floating finger Cb = 0. With
// the kept conductors a at voltages V_a and the eliminated ones e at the
// voltages that make their charges so,
//   Q_a = C_aa V_a + C_ae V_e,   0 = C_ea V_a + (C_ee + D) V_e
// (D the diagonal of their Cb, 0 for a floating one), so
//   Q_a = (C_aa - C_ae (C_ee + D)^-1 C_ea) V_a:
// the Schur complement of C_ee + D is the matrix the circuit sees. It stays
// symmetric; with the finger the only one eliminated it is the finger
// model's superposition of UnderFingerModel.

#include <vector>

struct EliminatedConductor {
    int conductor = 0;
    double toBoxFemtofarads = 0.0; // D: its Cb, 0 for a floating one
};

// The entries entry(a, b) of the reduced matrix for kept conductors a and b,
// from the full matrix's entries c(i, j) (fF). Only the entries c(a, b),
// c(a, e), c(e, b) and c(e, e') are asked for.
class ConductorReduction {
public:
    template <typename Entry>
    ConductorReduction(const std::vector<EliminatedConductor>& eliminated, Entry c)
        : eliminated_(eliminated)
    {
        const std::size_t n = eliminated.size();
        std::vector<std::vector<double>> m(n, std::vector<double>(n));
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t s = 0; s < n; ++s)
                m[r][s] = c(eliminated[r].conductor, eliminated[s].conductor);
            m[r][r] += eliminated[r].toBoxFemtofarads;
        }
        inverse_ = Inverse(std::move(m));
    }

    // c(a, b) - sum over e, e' of c(a, e) M^-1(e, e') c(e', b).
    template <typename Entry> double Reduced(int a, int b, Entry c) const
    {
        double reduced = c(a, b);
        for (std::size_t r = 0; r < eliminated_.size(); ++r)
            for (std::size_t s = 0; s < eliminated_.size(); ++s)
                reduced -= c(a, eliminated_[r].conductor) * inverse_[r][s]
                    * c(eliminated_[s].conductor, b);
        return reduced;
    }

private:
    // Gauss-Jordan with partial pivoting: the matrix is small (one row per
    // eliminated conductor) and positive definite.
    static std::vector<std::vector<double>> Inverse(std::vector<std::vector<double>> m);

    std::vector<EliminatedConductor> eliminated_;
    std::vector<std::vector<double>> inverse_;
};
