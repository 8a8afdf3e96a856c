// The Boost Graph side of the path-search benchmarks: a compressed sparse row graph of directed
// links with integer costs, the exception a visitor throws to end a search at its target, and
// the search the queued and grid benchmarks repeat.
#pragma once

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <climits>
#include <cstdint>
#include <vector>

struct EdgeCost {
  int cost;
};
using BoostGrid =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeCost>;

struct FoundTarget {};

// Boost Graph's A* from one vertex to another, ended when the target is examined. The maps are
// set up once for the graph; after each search only the vertices it discovered are reset, so a
// search costs what it touches.
class BoostTouchedSearch {
 public:
  explicit BoostTouchedSearch(const BoostGrid& graph)
      : m_Graph(graph),
        m_Predecessor(boost::num_vertices(graph)),
        m_Distance(boost::num_vertices(graph), INT_MAX),
        m_Rank(boost::num_vertices(graph), INT_MAX),
        m_Color(boost::num_vertices(graph), boost::white_color) {
    for (size_t v = 0; v < m_Predecessor.size(); ++v) m_Predecessor[v] = v;
  }

  // The cost of the path found, INT_MAX when there is none; estimate(v) is the heuristic
  // toward target. Adds the vertices examined to Examined().
  template <class Estimate>
  int Run(size_t start, size_t target, Estimate estimate) {
    Visitor visitor;
    visitor.target = target;
    visitor.examined = &m_Examined;
    visitor.touched = &m_Touched;
    m_Touched.clear();
    m_Touched.push_back(start);
    m_Distance[start] = 0;
    m_Rank[start] = estimate(start);
    try {
      boost::astar_search_no_init(m_Graph, start, Heuristic<Estimate>{{}, estimate},
                                  boost::predecessor_map(m_Predecessor.data())
                                      .distance_map(m_Distance.data())
                                      .rank_map(m_Rank.data())
                                      .color_map(m_Color.data())
                                      .weight_map(boost::get(&EdgeCost::cost, m_Graph))
                                      .distance_inf(INT_MAX)
                                      .distance_zero(0)
                                      .visitor(visitor));
    } catch (const FoundTarget&) {
    }
    const int cost = m_Distance[target];
    for (size_t v : m_Touched) {
      m_Distance[v] = INT_MAX;
      m_Rank[v] = INT_MAX;
      m_Color[v] = boost::white_color;
      m_Predecessor[v] = v;
    }
    return cost;
  }

  int64_t Examined() const { return m_Examined; }

 private:
  struct Visitor : boost::default_astar_visitor {
    size_t target = 0;
    int64_t* examined = nullptr;
    std::vector<size_t>* touched = nullptr;
    template <class G>
    void discover_vertex(size_t v, const G&) {
      touched->push_back(v);
    }
    template <class G>
    void examine_vertex(size_t v, const G&) {
      ++*examined;
      if (v == target) throw FoundTarget{};
    }
  };
  template <class Estimate>
  struct Heuristic : boost::astar_heuristic<BoostGrid, int> {
    Estimate estimate;
    int operator()(size_t v) const { return estimate(v); }
  };

  const BoostGrid& m_Graph;
  std::vector<size_t> m_Predecessor;
  std::vector<int> m_Distance, m_Rank;
  std::vector<boost::default_color_type> m_Color;
  std::vector<size_t> m_Touched;
  int64_t m_Examined = 0;
};
