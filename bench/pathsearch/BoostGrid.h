// The Boost Graph side of the path-search benchmarks: a compressed sparse row graph of directed
// links with integer costs, and the exception a visitor throws to end a search at its target.
#pragma once

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>

struct EdgeCost {
  int cost;
};
using BoostGrid =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeCost>;

struct FoundTarget {};
