// The loop-flow solver of one looped sub-network.
//
// The unknowns are the mass flows (kg/h) of the loops' closing edges; every other edge of the sub-network
// carries the signed sum of the flows of the loops it belongs to. The equations say that the signed
// pressure losses around each loop add up to zero. A damped Newton iteration drives the loop residuals
// (Pa) to zero: the matrix of residual differences is formed column by column by perturbing one loop flow
// by a step, inverted (Matrix.h), and the flows move by the inverse times the residuals times the
// relaxation factor.
//
// Cost: a matrix column needs the losses of the sections of its own loop only; every other section keeps
// the loss it had at the unperturbed flows, and each residual is summed again in the original edge order,
// so that the numbers are exactly those of a full re-evaluation.
//
// Faults are never silent: a matrix that cannot be inverted, a flow or residual that is no finite number,
// and an iteration that ends with the mean residual above 0.01 Pa each leave a message naming the
// sub-network's first closing section and its residual, and the last finite flows stay in the sections.
#pragma once
#include "calc/Networktree.h"

#include <cstdint>
#include <functional>
#include <vector>

class AirDensitySource;
class TDataModuleForm;
class TCalcRun;

using SubNetworkSolver = std::function<TSubNetworkResult(TLoopedSubNetwork& edges, int n, TCalcRun& run)>;

// The state of one calculation shared by its sub-network solves.
class TCalcRun {
public:
    explicit TCalcRun(const AirDensitySource& air) : Air(air) {}
    const AirDensitySource& Air;
    float Relaxation = 1;       // registry value DEBUG\RelaxationValue
    int32_t CountMax = 0;       // registry value DEBUG\CountMax: iteration cap across all sub-networks, 0 none
    const TDataModuleForm* Store = nullptr;  // group paths of the messages
    SubNetworkSolver Solver;    // solves each sub-network; SolveSubNetwork when empty (tests put in their own)
};

// The mean residual below which a sub-network counts as solved, Pa.
constexpr double ConvergedResidual = 0.01;

// Solves the sub-network whose first n edges close its loops; the flows stay in the sections' elements.
TSubNetworkResult SolveSubNetwork(TLoopedSubNetwork& edges, int n, TCalcRun& run);

// The loop bits of a closing edge.
void SetLoopFlag(TLoopEdgeInfo& closing, int position, int direction);
bool IsLoopMember(const TLoopEdgeInfo& closing, int position);
bool IsLoopForward(const TLoopEdgeInfo& closing, int position);

// The solver's steps, exposed for the tests: the local point numbering (reorders the tree edges) and the
// loop membership bits.
void NumberLocalPoints(TLoopedSubNetwork& edges, int n);
void MarkLoopMembership(TLoopedSubNetwork& edges, int n);
