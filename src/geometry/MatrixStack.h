// Saved 4x4 matrices for the script calls GL.PushMatrix and GL.PopMatrix: one stack each for the
// device's world, view and projection matrices. Main thread only.
#pragma once

#include "math/Matrix4x4f.h"

class MatrixStack {
 public:
  enum { kCapacity = 16 };

  MatrixStack() { Reset(); }

  // Depth 1 with the identity in the bottom slot.
  void Reset();
  // Saves the matrix in the top slot and moves up; refused with an error at depth 16.
  void Push(const Matrix4x4f& matrix);
  // Moves down; refused with an error at depth 1.
  void Pop();
  const Matrix4x4f& GetTop() const { return m_Matrices[m_Depth - 1]; }
  int GetDepth() const { return m_Depth; }  // used slots including the bottom one, >= 1

 private:
  Matrix4x4f m_Matrices[kCapacity];
  int m_Depth;
};

MatrixStack& GetWorldMatrixStack();
MatrixStack& GetViewMatrixStack();
MatrixStack& GetProjectionMatrixStack();
// Resets all three; the program does this when it starts.
void ResetMatrixStacks();

// The device matrices GL.PushMatrix and GL.PopMatrix save and restore; the graphics device
// implements it.
class DeviceMatrices {
 public:
  virtual ~DeviceMatrices() = default;
  virtual Matrix4x4f GetWorldMatrix() const = 0;
  virtual Matrix4x4f GetViewMatrix() const = 0;
  virtual Matrix4x4f GetProjectionMatrix() const = 0;
  virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
  virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
  virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
};

// Pushes the view, world and projection matrices on their stacks.
void GLPushMatrix(DeviceMatrices& device);
// Pops the world, view and projection stacks, then sets view, world and projection from the
// tops, also when a pop was refused.
void GLPopMatrix(DeviceMatrices& device);
