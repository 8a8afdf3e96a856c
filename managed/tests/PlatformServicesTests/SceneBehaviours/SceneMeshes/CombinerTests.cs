// The child mesh combiner on generated groups: where the merged meshes go for one material and
// for several, the sub-meshes a renderer's materials take, the pieces it leaves alone, groups too
// big for 16-bit indices, and the merged group drawn like its pieces.
using System.Collections.Generic;
using KorvaEngine;
using KorvaTestHost;
using NUnit.Framework;

namespace GameTests.SceneMeshes
{
    [TestFixture]
    public class CombinerTests
    {
        readonly List<Object> made = new List<Object>();

        [TearDown]
        public void DropMade()
        {
            foreach (Object o in made)
                if (o)
                    Object.DestroyImmediate(o);
            made.Clear();
        }

        // An unlit shader of one colour.
        const string kFlatShader = @"Shader ""SceneMeshTests/Flat"" {
  Properties { _Color (""_Color"", Color) = (1, 1, 1, 1) }
  SubShader {
    Pass {
      Program ""vp"" { SubProgram ""gles "" { ""!!GLES
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
void main() { gl_FragColor = _Color; }
#endif
"" } }
    }
  }
}
";

        Material Flat(Color colour)
        {
            Material material = new Material(kFlatShader);
            material.color = colour;
            made.Add(material);
            return material;
        }

        GameObject Root(string name)
        {
            GameObject root = new GameObject(name);
            made.Add(root);
            return root;
        }

        // A child with a filter of the mesh and a renderer of the materials.
        GameObject Piece(GameObject parent, Mesh mesh, Vector3 position, float turn, params Material[] materials)
        {
            GameObject piece = new GameObject("Piece");
            piece.transform.parent = parent.transform;
            piece.transform.localPosition = position;
            piece.transform.localRotation = Quaternion.Euler(10, turn, 20);
            piece.transform.localScale = new Vector3(1, 0.7f, 1.3f);
            MeshFilter filter = (MeshFilter)piece.AddComponent(typeof(MeshFilter));
            filter.sharedMesh = mesh;
            Renderer renderer = (Renderer)piece.AddComponent("MeshRenderer");
            renderer.sharedMaterial = materials[0];
            return piece;
        }

        Mesh Cube()
        {
            GameObject primitive = GameObject.CreatePrimitive(PrimitiveShape.Cube);
            Mesh mesh = ((MeshFilter)primitive.GetComponent(typeof(MeshFilter))).sharedMesh;
            Object.DestroyImmediate(primitive);
            return mesh;
        }

        static List<GameObject> CombinedChildren(GameObject root)
        {
            var children = new List<GameObject>();
            foreach (Transform child in root.transform)
                if (child.name == ChildMeshCombiner.CombinedObjectName)
                    children.Add(child.gameObject);
            return children;
        }

        [Test]
        public void OneMaterialPutsTheMergedMeshOnTheCombinersObject()
        {
            Material red = Flat(Color.red);
            GameObject root = Root("Group");
            root.transform.position = new Vector3(1, 0, 0);
            Mesh cube = Cube();
            GameObject a = Piece(root, cube, new Vector3(0, 0, 0), 0, red);
            GameObject b = Piece(root, cube, new Vector3(2, 0, 0), 45, red);
            root.AddComponent(typeof(ChildMeshCombiner));
            EngineHost.StepFrames(1);
            MeshFilter own = (MeshFilter)root.GetComponent(typeof(MeshFilter));
            Renderer ownRenderer = (Renderer)root.GetComponent("MeshRenderer");
            Assert.IsNotNull(own);
            Assert.IsNotNull(ownRenderer);
            Assert.IsTrue(ownRenderer.enabled);
            Assert.AreSame(red, ownRenderer.sharedMaterial);
            Assert.AreEqual("CombinedMesh", own.sharedMesh.name);
            Assert.AreEqual(2 * cube.vertexCount, own.sharedMesh.vertexCount);
            Assert.IsFalse(a.renderer.enabled);
            Assert.IsFalse(b.renderer.enabled);
            Assert.IsEmpty(CombinedChildren(root));
            made.Add(own.sharedMesh);
        }

        [Test]
        public void TwoMaterialsMakeTwoChildrenAndLeaveTheOwnObjectAlone()
        {
            Material red = Flat(Color.red), blue = Flat(Color.blue);
            GameObject root = Root("Group");
            Mesh cube = Cube();
            GameObject a = Piece(root, cube, new Vector3(0, 0, 0), 0, red);
            GameObject b = Piece(root, cube, new Vector3(2, 0, 0), 45, blue);
            GameObject c = Piece(root, cube, new Vector3(-2, 0, 0), 90, red);
            root.AddComponent(typeof(ChildMeshCombiner));
            EngineHost.StepFrames(1);
            Assert.IsNull(root.GetComponent(typeof(MeshFilter)));
            List<GameObject> children = CombinedChildren(root);
            Assert.AreEqual(2, children.Count);
            var byMaterial = new Dictionary<Material, int>();
            foreach (GameObject child in children)
            {
                Assert.AreEqual(Vector3.zero, child.transform.localPosition);
                Assert.AreEqual(Quaternion.identity, child.transform.localRotation);
                Assert.AreEqual(Vector3.one, child.transform.localScale);
                Mesh merged = ((MeshFilter)child.GetComponent(typeof(MeshFilter))).sharedMesh;
                byMaterial[child.renderer.sharedMaterial] = merged.vertexCount;
                made.Add(merged);
            }
            Assert.AreEqual(2 * cube.vertexCount, byMaterial[red]);
            Assert.AreEqual(cube.vertexCount, byMaterial[blue]);
            foreach (GameObject piece in new[] { a, b, c })
                Assert.IsFalse(piece.renderer.enabled);
        }

        // Three materials on a mesh of two sub-meshes take sub-meshes 0, 1 and 1 (the scene's
        // renderer: scripts cannot give a renderer several materials); inactive filters, disabled
        // renderers and filters without a mesh are left as they are.
        [Test]
        public void ExtraMaterialsTakeTheLastSubMeshAndUnfitPiecesAreLeftAlone()
        {
            if (!EngineHost.hasBundle)
                Assert.Ignore("the renderer of three materials is the bundle's");
            GameObject root = GameObject.Find("Three Materials");
            GameObject piece = GameObject.Find("Piece");
            Material[] materials = piece.renderer.sharedMaterials;
            Assert.AreEqual(3, materials.Length);
            Mesh two = ((MeshFilter)piece.GetComponent(typeof(MeshFilter))).sharedMesh;
            two.subMeshCount = 2;
            two.SetTriangles(new[] { 0, 1, 2 }, 0);
            two.SetTriangles(new[] { 2, 1, 3, 0, 2, 3 }, 1);
            Material red = materials[0];
            GameObject inactive = Piece(root, two, Vector3.one, 0, red);
            inactive.active = false;
            GameObject off = Piece(root, two, Vector3.one, 0, red);
            off.renderer.enabled = false;
            GameObject empty = Piece(root, null, Vector3.one, 0, red);
            root.AddComponent(typeof(ChildMeshCombiner));
            EngineHost.StepFrames(1);
            var triangles = new Dictionary<Material, int>();
            foreach (GameObject child in CombinedChildren(root))
            {
                Mesh merged = ((MeshFilter)child.GetComponent(typeof(MeshFilter))).sharedMesh;
                triangles[child.renderer.sharedMaterial] = merged.GetTriangles(0).Length;
                Assert.AreEqual(two.vertexCount, merged.vertexCount, "only the fitting piece takes part");
            }
            Assert.AreEqual(3, triangles.Count);
            Assert.AreEqual(3, triangles[materials[0]]);
            Assert.AreEqual(6, triangles[materials[1]]);
            Assert.AreEqual(6, triangles[materials[2]]);
            Assert.IsFalse(piece.renderer.enabled);
            Assert.IsTrue(inactive.renderer.enabled);
            Assert.IsFalse(off.renderer.enabled);
            Assert.IsTrue(empty.renderer.enabled);
        }

        // A material's group past 65536 vertices is merged as runs of at most 65536, in part
        // order, each on a child of its own, and the split is logged once.
        [Test]
        public void AGroupTooBigForSixteenBitIndicesIsSplitIntoRuns()
        {
            Material red = Flat(Color.red);
            Mesh big = MeshMergerTests.Row(30000, 0, false, false, null, new[] { 0, 1, 2, 29997, 29998, 29999 });
            made.Add(big);
            GameObject root = Root("Group");
            for (int i = 0; i < 3; i++)
                Piece(root, big, new Vector3(i, 0, 0), 0, red);
            EngineHost.ClearLog();
            root.AddComponent(typeof(ChildMeshCombiner));
            EngineHost.StepFrames(1);
            List<GameObject> children = CombinedChildren(root);
            Assert.AreEqual(2, children.Count);
            Assert.IsNull(root.GetComponent(typeof(MeshFilter)));
            var counts = new List<int>();
            foreach (GameObject child in children)
            {
                Mesh merged = ((MeshFilter)child.GetComponent(typeof(MeshFilter))).sharedMesh;
                counts.Add(merged.vertexCount);
                int[] indices = merged.GetTriangles(0);
                foreach (int index in indices)
                    Assert.Less(index, merged.vertexCount);
                made.Add(merged);
            }
            counts.Sort();
            CollectionAssert.AreEqual(new[] { 30000, 60000 }, counts);
            string log = EngineHost.ReadLog();
            string line = string.Format(ChildMeshCombiner.SplitGroupLine, 90000, 2);
            Assert.AreEqual(log.IndexOf(line), log.LastIndexOf(line), "logged once");
            StringAssert.Contains(line, log);
        }

        byte[] Render(Camera camera)
        {
            camera.Render();
            return EngineHost.TargetPixels(camera.targetTexture);
        }

        [Test]
        public void TheMergedGroupDrawsLikeItsPieces()
        {
            Material red = Flat(new Color(0.9f, 0.2f, 0.1f, 1)), blue = Flat(new Color(0.1f, 0.3f, 0.8f, 1));
            GameObject view = Root("Merge Camera");
            view.transform.position = new Vector3(0.3f, 0.8f, -7);
            Camera camera = (Camera)view.AddComponent(typeof(Camera));
            camera.enabled = false;
            camera.backgroundColor = Color.black;
            RenderTexture target = new RenderTexture(96, 64, 24);
            made.Add(target);
            camera.targetTexture = target;
            GameObject root = Root("Group");
            root.transform.position = new Vector3(0.2f, -0.1f, 0.5f);
            root.transform.rotation = Quaternion.Euler(0, 15, 0);
            Mesh cube = Cube();
            Piece(root, cube, new Vector3(-1.5f, 0, 0), 10, red);
            Piece(root, cube, new Vector3(0, 0.5f, 1), 35, blue);
            Piece(root, cube, new Vector3(1.6f, -0.4f, 0.3f), 70, red);
            byte[] pieces = Render(camera);
            root.AddComponent(typeof(ChildMeshCombiner));
            EngineHost.StepFrames(1);
            foreach (GameObject child in CombinedChildren(root))
                made.Add(((MeshFilter)child.GetComponent(typeof(MeshFilter))).sharedMesh);
            byte[] merged = Render(camera);
            int worst = 0, coloured = 0;
            for (int i = 0; i < pieces.Length; i++)
            {
                worst = System.Math.Max(worst, System.Math.Abs(pieces[i] - merged[i]));
                if (i % 4 == 0 && pieces[i] > 100)
                    coloured++;
            }
            Assert.Greater(coloured, 80, "the pieces are in view");
            Assert.LessOrEqual(worst, 1);
            camera.targetTexture = null;
        }
    }
}
